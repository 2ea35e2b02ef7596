// The stored texts the real build compiled into the program, against the files they were
// made from.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "page_assets.h"
#include "platform/assets/asset_store.h"
#include "platform/shell/shell_assets.h"

namespace {

using platform::assets::AssetStore;

std::string ReadSourceFile(const std::string& path) {
  std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CarriedFiles, DecodeByteForByteToTheirSources) {
  RegisterPageAssets();
  platform::shell::RegisterShellAssets();
  const AssetStore& store = AssetStore::Process();
  for (const char* path :
       {"frontend/dist/app.js", "frontend/dist/app.css", "platform/shell/page/runtime.js",
        "platform/shell/page/host.html", "platform/shell/page/default.css"}) {
    const std::string source = ReadSourceFile(path);
    ASSERT_FALSE(source.empty()) << path;
    const std::string carried = store.LoadAsset(AssetStore::kRootGroup, std::string("./") + path);
    // Not EXPECT_EQ on the texts: a mismatch would print half a megabyte.
    EXPECT_EQ(carried.size(), source.size()) << path;
    EXPECT_TRUE(carried == source) << path << " differs from what the program carries";
  }
}

}  // namespace
