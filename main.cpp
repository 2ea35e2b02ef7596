#include <memory>
#include <string>

#include "page_assets.h"
#include "pkg/sys/stats.h"
#include "platform/assets/asset_store.h"
#include "platform/shell/app.h"
#include "platform/startup/startup.h"
#include "program_window.h"

namespace {

void Entry() {
  using platform::assets::AssetStore;
  const AssetStore& store = AssetStore::Process();
  std::string js = store.LoadAsset(AssetStore::kRootGroup, kPageScriptPath);
  std::string css = store.LoadAsset(AssetStore::kRootGroup, kPageStylePath);

  auto stats = std::make_shared<sys::Stats>();

  platform::shell::App app =
      platform::shell::CreateShell(ProgramWindowConfig(std::move(js), std::move(css)));
  app.BindService(stats);
  // Start-up failures are logged by the shell; the program ends either way.
  (void)app.RunShell();
}

}  // namespace

int main() {
  platform::startup::Run(RegisterPageAssets);
  Entry();
  return 0;
}
