#pragma once

namespace platform::startup {

// The start-up sequence, run once on the process's main thread before the entry: the
// asset store, then the statistics unit's needs (processor-time facility, window shell),
// then the program's page assets through register_page_assets.
void Run(void (*register_page_assets)());

}  // namespace platform::startup
