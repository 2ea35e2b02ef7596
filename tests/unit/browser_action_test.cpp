#include "platform/shell/browser_action.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#endif

namespace platform::shell {
namespace {

#ifndef _WIN32  // POSIX paths
TEST(CheckBrowserTarget, AllowsOnlyWebUrlsAndExistingFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // Named per process: runs in other build trees may share the folder.
  const std::string file =
      (folder / ("tarnwick-browser-target-test-" + std::to_string(::getpid()))).string();
  std::ofstream(file) << "x";
  const struct {
    const char* action;
    const char* target;
    bool allowed;
  } cases[] = {
      {"url", "https://example.org/a?b=c", true},
      {"url", "HTTP://example.org", true},
      {"url", "file:///etc/passwd", false},
      {"url", "javascript:alert(1)", false},
      {"url", "https://", false},
      {"url", "https:///etc", false},
      {"url", "https://example.org/a b", false},
      {"url", "https://example.org/\n", false},
      {"url", "--help", false},
      {"file", file.c_str(), true},
      {"file", folder.c_str(), false},
      {"file", "/no/such/file", false},
      {"file", "", false},
      {"open", "https://example.org", false},
  };
  for (const auto& c : cases) {
    const Result<BrowserTarget> target = CheckBrowserTarget(c.action, c.target);
    EXPECT_EQ(target.ok(), c.allowed) << c.action << " " << c.target;
  }
  EXPECT_EQ(CheckBrowserTarget("file", file).value().kind, BrowserTarget::Kind::kFile);
  std::filesystem::remove(file);
}
#endif

}  // namespace
}  // namespace platform::shell
