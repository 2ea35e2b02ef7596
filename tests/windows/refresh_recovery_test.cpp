#include "platform/shell/win32/refresh_recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::shell::win32 {
namespace {

// One event as the backend reports it, and whether the host document is written again.
struct Step {
  enum Kind { kWritten, kDownloaded } kind;
  bool shell_loading = false;
  bool has_runtime = false;
  bool write_again = false;
};

TEST(RefreshRecovery, WritesAgainOnlyADocumentThatLostItsRuntime) {
  using enum Step::Kind;
  const struct {
    std::string name;
    std::vector<Step> steps;
  } cases[] = {
      {"the start-up: the empty document's download, then the write, then a refresh",
       {{kDownloaded, true, false, false},
        {kWritten, false, true},
        {kDownloaded, false, false, true}}},
      {"every refresh, each written again once",
       {{kWritten, false, true},
        {kDownloaded, false, false, true},
        {kDownloaded, false, false, false},
        {kWritten, false, true},
        {kDownloaded, false, false, true}}},
      {"a download while the runtime stays",
       {{kWritten, false, true},
        {kDownloaded, false, true, false},
        {kDownloaded, false, false, true}}},
      {"a written document that never had the runtime",
       {{kWritten, false, false}, {kDownloaded, false, false, false}}},
      {"a write again that did not get the runtime in",
       {{kWritten, false, true},
        {kDownloaded, false, false, true},
        {kWritten, false, false},
        {kDownloaded, false, false, false}}},
      {"nothing written yet", {{kDownloaded, false, false, false}}},
      {"the shell's own navigation", {{kWritten, false, true}, {kDownloaded, true, false, false}}},
  };
  for (const auto& c : cases) {
    RefreshRecovery recovery;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.kind == kWritten) {
        recovery.Written(step.has_runtime);
        continue;
      }
      EXPECT_EQ(recovery.Downloaded(step.shell_loading, step.has_runtime), step.write_again)
          << c.name << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace platform::shell::win32
