#pragma once

#include <optional>
#include <string_view>

namespace platform::log {

// Most severe first: a logger set to a level writes that level and all above it.
enum class Level { Panic, Fatal, Error, Warning, Info, Debug, Trace };

std::string_view LevelName(Level level);

}  // namespace platform::log
