#pragma once

namespace platform::assets {

// Brings up the asset store once per process: checks that the working directory can be
// read (else one line on standard error and exit code 1), then creates the root group.
void Initialize();

}  // namespace platform::assets
