#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "page_assets.h"
#include "platform/assets/asset_store.h"
#include "platform/log/logger.h"
#include "platform/shell/initialize.h"
#include "platform/shell/shell_assets.h"
#include "platform/startup/startup.h"
#include "wait_limit.h"

namespace {

using namespace std::chrono_literals;
using tarnwick::test::ChildProcess;
using tarnwick::test::kHang;

// Starts argv with a working directory that was deleted before the start.
std::unique_ptr<ChildProcess> StartInDeletedDirectory(const std::vector<std::string>& argv) {
  const int back = open(".", O_RDONLY | O_DIRECTORY);
  char dir[] = "/tmp/tarnwick-gone-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  EXPECT_EQ(chdir(dir), 0);
  EXPECT_EQ(rmdir(dir), 0);
  // No display: a window the program should not make would fail loudly on stderr.
  auto child =
      std::make_unique<ChildProcess>(argv, std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(fchdir(back), 0);
  close(back);
  return child;
}

TEST(StartUp, UnreadableWorkingDirectoryEndsWithOneLineAndCode1) {
  for (const char* program : {TARNWICK_BINARY, STARTUP_PROBE}) {
    auto child = StartInDeletedDirectory({program});
    const auto code = child->Wait(kHang);
    ASSERT_TRUE(code.has_value()) << program;
    EXPECT_EQ(*code, 1) << program;
    EXPECT_TRUE(std::regex_match(
        child->err(),
        std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} No such file or directory\n)")))
        << program << ": " << child->err();
    // Neither the page registration nor the entry ran.
    EXPECT_EQ(child->out(), "") << program;
  }
}

// A readable directory whose path is longer than PATH_MAX, made one level at a time as no
// single call takes the whole path; removed with everything in it.
class DeepDirectory {
 public:
  static constexpr std::size_t kMinPathLength = 4096 + 512;

  DeepDirectory() {
    char root[] = "/tmp/tarnwick-deep-XXXXXX";
    if (mkdtemp(root) == nullptr) return;
    root_ = root;
    length_ = root_.size();
    levels_.push_back(open(root, O_RDONLY | O_DIRECTORY));
    const std::string name(200, 'd');
    while (length_ < kMinPathLength && levels_.back() >= 0) {
      if (mkdirat(levels_.back(), name.c_str(), 0700) != 0) break;
      levels_.push_back(openat(levels_.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
      length_ += 1 + name.size();
    }
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;
  ~DeepDirectory() {
    const std::string name(200, 'd');
    for (std::size_t i = levels_.size(); i-- > 0;) {
      if (i + 1 < levels_.size()) unlinkat(levels_[i], name.c_str(), AT_REMOVEDIR);
      if (levels_[i] >= 0) close(levels_[i]);
    }
    if (!root_.empty()) rmdir(root_.c_str());
  }

  bool made() const { return !levels_.empty() && levels_.back() >= 0 && length_ >= kMinPathLength; }
  int deepest() const { return levels_.back(); }

 private:
  std::string root_;
  std::size_t length_ = 0;
  std::vector<int> levels_;
};

TEST(StartUp, ReadableWorkingDirectoryPastPathMaxStarts) {
  const DeepDirectory deep;
  ASSERT_TRUE(deep.made());
  const int back = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(fchdir(deep.deepest()), 0);
  ChildProcess child({STARTUP_PROBE});
  EXPECT_EQ(fchdir(back), 0);
  close(back);
  EXPECT_TRUE(child.WaitForOutput("ready\n", kHang)) << child.err();
  EXPECT_EQ(child.err(), "");
  child.Signal(SIGKILL);
}

TEST(StartUp, InterruptBeforeTheShellRunsEndsWithCode2) {
  for (const int signal : {SIGINT, SIGTERM}) {
    ChildProcess child({STARTUP_PROBE});
    ASSERT_TRUE(child.WaitForOutput("ready\n", kHang)) << child.err();
    child.Signal(signal);
    const auto code = child.Wait(kHang);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 2) << "signal " << signal;
  }
}

TEST(StartUp, LeavesBothPageAssetsForTheEntry) {
  ChildProcess child({STARTUP_PROBE});
  ASSERT_TRUE(child.WaitForOutput("ready\n", kHang)) << child.err();
  std::smatch sizes;
  ASSERT_TRUE(std::regex_search(child.out(), sizes, std::regex(R"(script=(\d+) style=(\d+))")));
  EXPECT_GT(std::stoul(sizes[1]), 0u);
  EXPECT_GT(std::stoul(sizes[2]), 0u);
  child.Signal(SIGKILL);
}

TEST(StartUp, ShellInitialisesOnceThoughRequestedTwice) {
  platform::startup::Run(RegisterPageAssets);
  auto& store = platform::assets::AssetStore::Process();
  const std::size_t registered = store.Count(".");
  // A second run of the routine would set the level back to debug.
  platform::log::Logger::Process().SetLevel(platform::log::Level::Error);
  platform::shell::Initialize();
  platform::startup::Run(RegisterPageAssets);
  EXPECT_EQ(platform::log::Logger::Process().level(), platform::log::Level::Error);
  EXPECT_EQ(store.Count("."), registered);
  EXPECT_EQ(platform::shell::MainThread(), std::this_thread::get_id());
  // Registered under the keys that the entry and the shell read them by.
  for (const std::string_view path :
       {kPageScriptPath, kPageStylePath, platform::shell::kRuntimeScriptPath,
        platform::shell::kHostPagePath, platform::shell::kDefaultStylePath}) {
    EXPECT_FALSE(store.LoadAsset(".", path).empty()) << path;
  }
  // One interrupt mechanism: the early handler, in place of the default action.
  struct sigaction current = {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &current), 0);
  EXPECT_NE(current.sa_handler, SIG_DFL);
  EXPECT_EXIT(raise(SIGINT), ::testing::ExitedWithCode(2), "");
}

}  // namespace
