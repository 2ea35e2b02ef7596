#pragma once

#include <string>

namespace platform::assets {

// The system's message for why the process's current directory can't be read, or empty
// when it can.
std::string WindowsWorkingDirectoryError();

}  // namespace platform::assets
