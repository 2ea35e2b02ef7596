// Runs the start-up sequence as the program does, reports what it left behind, then
// waits for a console interrupt: what comes before the shell takes interrupts over.
#include <unistd.h>

#include <cstdio>

#include "page_assets.h"
#include "platform/assets/asset_store.h"
#include "platform/startup/startup.h"

int main() {
  platform::startup::Run(RegisterPageAssets);
  const auto& store = platform::assets::AssetStore::Process();
  std::printf("script=%zu style=%zu\nready\n", store.LoadAsset(".", kPageScriptPath).size(),
              store.LoadAsset(".", kPageStylePath).size());
  std::fflush(stdout);
  for (;;) pause();
}
