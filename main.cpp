#include <memory>
#include <string>

#include "page_assets.h"
#include "pkg/sys/stats.h"
#include "platform/assets/asset_store.h"
#include "platform/shell/app.h"
#include "platform/shell/window_config.h"
#include "platform/startup/startup.h"

namespace {

void Entry() {
  using platform::assets::AssetStore;
  const AssetStore& store = AssetStore::Process();
  std::string js = store.LoadAsset(".", "./frontend/dist/app.js");
  std::string css = store.LoadAsset(".", "./frontend/dist/app.css");

  auto stats = std::make_shared<sys::Stats>();

  platform::shell::WindowConfig config;
  config.Width = 512;
  config.Height = 512;
  config.Title = "Tarnwick";
  config.JS = std::move(js);
  config.CSS = std::move(css);
  config.Colour = "#131313";

  platform::shell::App app = platform::shell::CreateShell(config);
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
