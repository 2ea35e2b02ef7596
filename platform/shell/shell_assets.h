#pragma once

#include <string_view>

namespace platform::shell {

// Where the shell's own page files are registered in the asset store's root group.
inline constexpr std::string_view kRuntimeScriptPath = "./platform/shell/page/runtime.js";
inline constexpr std::string_view kHostPagePath = "./platform/shell/page/host.html";
inline constexpr std::string_view kDefaultStylePath = "./platform/shell/page/default.css";

// Registers them under those paths. Generated at build time.
void RegisterShellAssets();

}  // namespace platform::shell
