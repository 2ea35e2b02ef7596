#include "platform/shell/app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "log_capture.h"
#include "platform/assets/asset_store.h"
#include "platform/shell/page_scripts.h"
#include "platform/shell/shell_assets.h"
#include "wait_limit.h"

namespace platform::shell {
namespace {

using namespace std::chrono_literals;
using tarnwick::test::kHang;

// A window that is only a record: what the core asks of it, and the page's side played
// by the test, which runs as the message loop.
class FakeBackend final : public Backend {
 public:
  using Session = std::function<void(FakeBackend&)>;

  explicit FakeBackend(Session session) : session_(std::move(session)) {}

  bool unicode_titles() const override { return true; }
  Error CreateWindow(const ShellConfig&, Rgba, PageHandlers handlers) override {
    handlers_ = std::move(handlers);
    return {};
  }
  void SetBackground(Rgba) override {}
  void LoadHostPage(std::string html) override { loads.push_back(std::move(html)); }
  void ClearPage() override { ++clears; }
  void Evaluate(std::string script, std::function<void()> done) override {
    evaluated.push_back(std::move(script));
    if (done) done();
  }
  void Post(std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  void Run() override {
    RunPosted();
    session_(*this);
  }
  void CloseWindow() override {}
  void OpenUrl(const std::string&) override {}
  void OpenFile(const std::string&) override {}

  // The page's side.
  void Says(const std::string& message) { handlers_.on_message(message); }
  void NewHostDocument() {
    handlers_.on_document_gone();
    handlers_.on_host_loaded();
  }
  void PageEnds() {
    handlers_.on_page_ended("it crashed");
    RunPosted();
  }

  // Runs what has been posted so far.
  void RunPosted() {
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  // Waits for a task from another thread, then runs all there are.
  bool RunPostedWhenThere() {
    {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_for(lock, kHang, [this] { return !tasks_.empty(); })) return false;
    }
    RunPosted();
    return true;
  }
  std::vector<std::string> TakeEvaluated() { return std::exchange(evaluated, {}); }

  std::vector<std::string> evaluated;
  std::vector<std::string> loads;
  int clears = 0;

 private:
  Session session_;
  PageHandlers handlers_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// A service whose Hold call answers only when the test lets it.
class Probe final : public Service, public std::enable_shared_from_this<Probe> {
 public:
  std::string Echo(std::string text) { return text; }
  bool Hold() {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, kHang, [this] { return released; });
    return true;
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released = true;
    released_.notify_all();
  }
  ServiceDescription Describe() override {
    const auto self = shared_from_this();
    return {"probe",
            "Probe",
            {MakeMethod("Echo", self, &Probe::Echo), MakeMethod("Hold", self, &Probe::Hold)}};
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool released = false;
};

std::string ShellFile(std::string_view path) {
  return assets::AssetStore::Process().LoadAsset(assets::AssetStore::kRootGroup, path);
}

ShellConfig PageConfig() {
  ShellConfig config;
  config.js = "page()";
  config.css = "a{}";
  config.colour = "#131313";
  return config;
}

// Runs the shell over the fake backend with the session as its message loop.
void RunSession(FakeBackend::Session session, std::shared_ptr<Service> service = nullptr) {
  RegisterShellAssets();
  auto backend = std::make_shared<FakeBackend>(std::move(session));
  App app(PageConfig(), backend);
  app.BindService(std::move(service));
  EXPECT_FALSE(app.RunShell());
}

TEST(App, EveryHostDocumentGetsTheWholePageOnceInOrder) {
  RegisterShellAssets();
  const std::string runtime = ShellFile("./platform/shell/page/runtime.js");
  const std::string host = ShellFile("./platform/shell/page/host.html");
  const std::vector<std::string> page = {BindScript({"probe.Probe.Echo", "probe.Probe.Hold"}),
                                         AddStyleScript("a{}"), RunPageScript("page()")};
  RunSession(
      [&](FakeBackend& b) {
        EXPECT_EQ(b.loads, std::vector<std::string>{host});
        // Nothing answers a runtime that was never put in, nor an early acknowledgement.
        b.Says(R"({"kind":"loaded"})");
        b.Says(R"({"kind":"ack"})");
        EXPECT_EQ(b.TakeEvaluated(), std::vector<std::string>{});

        for (int document = 0; document < 3; ++document) {
          SCOPED_TRACE(document);
          b.NewHostDocument();
          EXPECT_EQ(b.TakeEvaluated(), std::vector<std::string>{runtime});
          b.Says(R"({"kind":"ack"})");  // before the page script ran
          b.Says(R"({"kind":"loaded"})");
          b.Says(R"({"kind":"loaded"})");
          EXPECT_EQ(b.TakeEvaluated(), page);
          b.Says(R"({"kind":"ack"})");
          b.Says(R"({"kind":"ack"})");
          EXPECT_EQ(b.TakeEvaluated(), std::vector<std::string>{ReadyScript()});
        }
        // A document that goes half-way through: the next one starts from the runtime.
        b.NewHostDocument();
        b.Says(R"({"kind":"loaded"})");
        b.NewHostDocument();
        b.Says(R"({"kind":"ack"})");
        std::vector<std::string> expected = {runtime};
        expected.insert(expected.end(), page.begin(), page.end());
        expected.push_back(runtime);
        EXPECT_EQ(b.TakeEvaluated(), expected);
        EXPECT_EQ(b.loads.size(), 1u);
      },
      std::make_shared<Probe>());
}

TEST(App, CallsAreAnsweredInTheDocumentThatMadeThemOnly) {
  const auto probe = std::make_shared<Probe>();
  RunSession(
      [&](FakeBackend& b) {
        b.NewHostDocument();
        b.Says(R"({"kind":"loaded"})");
        b.Says(R"({"kind":"ack"})");
        b.TakeEvaluated();

        b.Says(R"({"kind":"call","id":1,"name":"probe.Probe.Echo","args":["here"]})");
        ASSERT_TRUE(b.RunPostedWhenThere());
        EXPECT_EQ(b.TakeEvaluated(),
                  std::vector<std::string>{SettleScript(1, std::nullopt, R"("here")")});

        // The page reloads while a call is in flight: its answer goes nowhere, and the
        // new document's call with the same id gets its own.
        b.Says(R"({"kind":"call","id":2,"name":"probe.Probe.Hold","args":[]})");
        b.NewHostDocument();
        b.TakeEvaluated();
        probe->Release();
        ASSERT_TRUE(b.RunPostedWhenThere());
        EXPECT_EQ(b.TakeEvaluated(), std::vector<std::string>{});
        b.Says(R"({"kind":"call","id":2,"name":"probe.Probe.Echo","args":["new"]})");
        ASSERT_TRUE(b.RunPostedWhenThere());
        EXPECT_EQ(b.TakeEvaluated(),
                  std::vector<std::string>{SettleScript(2, std::nullopt, R"("new")")});
      },
      probe);
}

TEST(App, AnEndedPageIsLoadedAgainUntilItEndsThreeTimesInAMinute) {
  tarnwick::test::LogCapture log;
  RunSession([&](FakeBackend& b) {
    b.NewHostDocument();
    b.Says(R"({"kind":"loaded"})");
    b.TakeEvaluated();
    b.PageEnds();
    b.PageEnds();
    EXPECT_EQ(b.loads.size(), 3u);
    EXPECT_EQ(b.clears, 0);
    // The ended document's acknowledgement is not the next one's.
    b.Says(R"({"kind":"ack"})");
    EXPECT_EQ(b.TakeEvaluated(), std::vector<std::string>{});
    b.PageEnds();
    EXPECT_EQ(b.loads.size(), 3u);
    EXPECT_EQ(b.clears, 1);
  });
  std::vector<std::string> errors;
  for (const std::string& line : log.lines()) {
    if (line.find(" level=error ") != std::string::npos) errors.push_back(line);
  }
  ASSERT_EQ(errors.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(errors[i].find(
                  R"(msg="[App] the page's process ended: it crashed; loading the page again")"),
              std::string::npos)
        << errors[i];
  }
  EXPECT_NE(errors[2].find(R"(msg="[App] the page's process ended: it crashed; 3 times within )"
                           R"(60 s, so the page is not loaded again")"),
            std::string::npos)
      << errors[2];
}

}  // namespace
}  // namespace platform::shell
