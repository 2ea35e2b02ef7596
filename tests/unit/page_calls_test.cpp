#include "platform/shell/page_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "log_capture.h"
#include "platform/shell/page_message.h"
#include "wait_limit.h"

namespace platform::shell {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tarnwick::test::kHang;

class Probe final {
 public:
  int Count() { return ++calls; }
  std::string Echo(std::string text) { return text; }
  int Throw() { throw std::runtime_error("boom"); }
  int ThrowOther() { throw 42; }
  // 1 once a second call is inside too, 0 if none comes: calls run one after the other.
  int Meet() {
    std::unique_lock lock(mutex);
    ++inside;
    met.notify_all();
    return met.wait_for(lock, kHang, [this] { return inside >= 2; }) ? 1 : 0;
  }
  Error Startup(ShellRuntime) { return {}; }
  std::atomic<int> calls{0};
  std::mutex mutex;
  std::condition_variable met;
  int inside = 0;
};

std::shared_ptr<Bindings> BindProbe(const std::shared_ptr<Probe>& probe) {
  Result<Bindings> bound = BindServices(
      {{"probe",
        "Probe",
        {MakeMethod("Count", probe, &Probe::Count), MakeMethod("Echo", probe, &Probe::Echo),
         MakeMethod("Throw", probe, &Probe::Throw),
         MakeMethod("ThrowOther", probe, &Probe::ThrowOther),
         MakeMethod("Meet", probe, &Probe::Meet), MakeMethod("Startup", probe, &Probe::Startup)}}});
  return std::make_shared<Bindings>(std::move(bound).value());
}

// Parses a page text as the shell does and dispatches it when it is a call.
Result<json> Answer(const Bindings& bindings, const std::string& text) {
  const PageMessage message = ParsePageMessage(text);
  if (const auto* call = std::get_if<CallMessage>(&message)) return DispatchCall(bindings, *call);
  if (const auto* bad = std::get_if<BadMessage>(&message)) return Error(bad->error);
  return Error("not a call");
}

TEST(DispatchCall, CallsAnswersRejectsAndRefuses) {
  const auto probe = std::make_shared<Probe>();
  const auto bindings = BindProbe(probe);
  const struct {
    const char* text;
    const char* answer;  // JSON, or the error text
    bool ok;
  } cases[] = {
      {R"({"kind":"call","id":1,"name":"probe.Probe.Count","args":[]})", "1", true},
      {R"({"kind":"call","id":2,"name":"probe.Probe.Echo","args":["a\"b"]})", R"("a\"b")", true},
      {R"({"kind":"call","id":3,"name":"probe.Probe.Count","args":[7]})",
       "probe.Probe.Count: takes 0 argument(s)", false},
      {R"({"kind":"call","id":4,"name":"probe.Probe.Echo","args":[7]})", nullptr, false},
      {R"({"kind":"call","id":5,"name":"probe.Probe.Startup","args":[]})",
       "no method named \"probe.Probe.Startup\" is bound", false},
      {R"({"kind":"call","id":6,"name":"probe.Probe.Nope","args":[]})",
       "no method named \"probe.Probe.Nope\" is bound", false},
      {R"({"kind":"call","id":7,"name":"probe.Probe.Throw","args":[]})",
       "probe.Probe.Throw failed: boom", false},
      {R"({"kind":"call","id":9,"name":"probe.Probe.ThrowOther","args":[]})",
       "probe.Probe.ThrowOther failed: unknown exception", false},
      {R"({"kind":"call","id":8,"name":"probe.Probe.Count","args":{}})",
       "page call of probe.Probe.Count: the arguments are not a list", false},
  };
  for (const auto& c : cases) {
    const Result<json> answer = Answer(*bindings, c.text);
    ASSERT_EQ(answer.ok(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(answer.value().dump(), c.answer);
    } else if (c.answer) {
      EXPECT_EQ(answer.error().message(), c.answer);
    }
  }
  // Only the one well-formed call of Count reached the method.
  EXPECT_EQ(probe->calls.load(), 1);
}

// Collects the answers the call loop gives.
class Answers {
 public:
  CallLoop::Answer Callback() {
    return [this](std::uint64_t tag, std::int64_t id, const Result<json>& result) {
      const std::lock_guard lock(mutex_);
      answers_[id] = std::to_string(tag) + " " +
                     (result.ok() ? result.value().dump() : "error: " + result.error().message());
      changed_.notify_all();
    };
  }
  std::map<std::int64_t, std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kHang, [&] { return answers_.size() >= count; });
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::int64_t, std::string> answers_;
};

TEST(CallLoop, EachCallRunsInATaskOfItsOwn) {
  const auto probe = std::make_shared<Probe>();
  Answers answers;
  CallLoop loop(BindProbe(probe), answers.Callback());
  loop.Start();
  loop.Submit({1, "probe.Probe.Meet", json::array()}, 10);
  loop.Submit({2, "probe.Probe.Meet", json::array()}, 20);
  loop.Submit({3, "probe.Probe.Nope", json::array()}, 10);
  const auto got = answers.WaitFor(3);
  loop.Stop();
  // Side by side, not one after the other: each call saw the other one inside. Each
  // answer carries the tag its call was submitted with.
  EXPECT_EQ(got, (std::map<std::int64_t, std::string>{
                     {1, "10 1"},
                     {2, "20 1"},
                     {3, "10 error: no method named \"probe.Probe.Nope\" is bound"}}));
}

TEST(CallLoop, CallWhoseAnswerThrowsIsAnsweredWithTheError) {
  tarnwick::test::LogCapture capture;
  const auto probe = std::make_shared<Probe>();
  Answers answers;
  const CallLoop::Answer record = answers.Callback();
  CallLoop loop(BindProbe(probe),
                [record](std::uint64_t tag, std::int64_t id, const Result<json>& result) {
                  // Call 1's result cannot be answered, nor can call 2 be answered at all.
                  if ((id == 1 && result.ok()) || id == 2) throw std::runtime_error("window gone");
                  record(tag, id, result);
                });
  loop.Start();
  loop.Submit({1, "probe.Probe.Count", json::array()}, 1);
  loop.Submit({2, "probe.Probe.Count", json::array()}, 1);
  loop.Submit({3, "probe.Probe.Echo", json::array({"still here"})}, 1);
  const auto got = answers.WaitFor(2);
  const auto start = std::chrono::steady_clock::now();
  while (capture.lines().empty() && std::chrono::steady_clock::now() - start < kHang) {
    std::this_thread::sleep_for(5ms);
  }
  loop.Stop();
  EXPECT_EQ(got, (std::map<std::int64_t, std::string>{
                     {1, "1 error: probe.Probe.Count could not be answered: window gone"},
                     {3, "1 \"still here\""}}));
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" level=error msg=\"[App] the page call probe.Probe.Count got no "
                          "answer: window gone\"\n"),
            std::string::npos)
      << lines[0];
}

TEST(CallLoop, CallWithoutATaskIsAnsweredAndLaterCallsStillRun) {
  // Whatever starting the task throws: the system out of threads, or anything else.
  const struct {
    std::function<void()> fail;
    const char* reason;
  } cases[] = {
      {[] { throw std::system_error(EAGAIN, std::generic_category()); }, ""},
      {[] { throw std::runtime_error("no room"); }, "no room"},
      {[] { throw 42; }, "unknown exception"},
  };
  for (const auto& failure : cases) {
    const auto probe = std::make_shared<Probe>();
    Answers answers;
    std::atomic<int> started{0};
    CallLoop loop(BindProbe(probe), answers.Callback(),
                  [&started, &failure](std::function<void()> task) {
                    if (started++ == 0) failure.fail();
                    std::thread(std::move(task)).detach();
                  });
    loop.Start();
    loop.Submit({1, "probe.Probe.Count", json::array()}, 7);
    loop.Submit({2, "probe.Probe.Echo", json::array({"next"})}, 7);
    const auto got = answers.WaitFor(2);
    loop.Stop();
    ASSERT_EQ(got.size(), 2u) << failure.reason;
    const std::string answer = got.at(1);
    EXPECT_EQ(answer.rfind("7 error: probe.Probe.Count could not start: ", 0), 0u) << answer;
    EXPECT_NE(answer.find(failure.reason), std::string::npos) << answer;
    EXPECT_EQ(got.at(2), "7 \"next\"");
    EXPECT_EQ(probe->calls.load(), 0);
  }
}

}  // namespace
}  // namespace platform::shell
