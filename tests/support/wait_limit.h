#pragma once

#include <chrono>

namespace tarnwick::test {

// Ends only a wait that would otherwise hang. A loaded machine or a sanitizer build may
// take seconds where a quiet one takes milliseconds, so this is never a bound on speed.
inline constexpr std::chrono::seconds kHang{60};

}  // namespace tarnwick::test
