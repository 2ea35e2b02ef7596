#pragma once

namespace platform::shell {

// Registers the shell's own page files (page-side runtime, host document, default style
// sheet) in the asset store's root group, under "./platform/shell/page/...". Generated at
// build time.
void RegisterShellAssets();

}  // namespace platform::shell
