#pragma once

namespace platform::cpu {

// Brings up the processor-time facility once per process: prepares the access to the
// system's accumulated times. Nothing it samples here is used by a measurement.
void Initialize();

}  // namespace platform::cpu
