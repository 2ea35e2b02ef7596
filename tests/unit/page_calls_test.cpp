#include "platform/shell/page_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/shell/page_message.h"

namespace platform::shell {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class Probe final {
 public:
  int Count() { return ++calls; }
  std::string Echo(std::string text) { return text; }
  int Throw() { throw std::runtime_error("boom"); }
  int Slow() {
    std::this_thread::sleep_for(1s);
    return 1;
  }
  Error Startup(ShellRuntime) { return {}; }
  std::atomic<int> calls{0};
};

std::shared_ptr<Bindings> BindProbe(const std::shared_ptr<Probe>& probe) {
  Result<Bindings> bound = BindServices(
      {{"probe",
        "Probe",
        {MakeMethod("Count", probe, &Probe::Count), MakeMethod("Echo", probe, &Probe::Echo),
         MakeMethod("Throw", probe, &Probe::Throw), MakeMethod("Slow", probe, &Probe::Slow),
         MakeMethod("Startup", probe, &Probe::Startup)}}});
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

TEST(ParsePageMessage, BadTextsGiveAnErrorAndTheCallIdWhereOneCanBeRead) {
  const struct {
    std::string text;
    std::optional<std::int64_t> id;
  } cases[] = {
      {"", std::nullopt},
      {"{bad", std::nullopt},
      {R"({"kind":"call","id":12,"name":)", 12},
      {R"({"kind":"call","id":13,"name":5,"args":[]})", 13},
      {R"({"kind":"call","id":"14","name":"x","args":[]})", std::nullopt},
      {R"({"kind":"call","id":1.5,"name":"x","args":[]})", std::nullopt},
      {R"({"id":15})", 15},
      {"[1,2]", std::nullopt},
      {"null", std::nullopt},
      {R"({"kind":"log","level":"shout","message":"x"})", std::nullopt},
      {R"({"kind":"browser","action":"url"})", std::nullopt},
      {R"({"kind":"emit","name":"e","data":{}})", std::nullopt},
      {std::string("{\"kind\":\"ack\"\0}", 14), std::nullopt},
      {"\xff\xfe{}", std::nullopt},
  };
  for (const auto& c : cases) {
    const PageMessage message = ParsePageMessage(c.text);
    const auto* bad = std::get_if<BadMessage>(&message);
    ASSERT_NE(bad, nullptr) << c.text;
    EXPECT_FALSE(bad->error.empty());
    EXPECT_EQ(bad->id, c.id) << c.text;
  }
}

TEST(ParsePageMessage, KnownKinds) {
  EXPECT_TRUE(std::holds_alternative<LoadedMessage>(ParsePageMessage(R"({"kind":"loaded"})")));
  EXPECT_TRUE(std::holds_alternative<AckMessage>(ParsePageMessage(R"({"kind":"ack"})")));
  const PageMessage log = ParsePageMessage(R"({"kind":"log","level":"fatal","message":"m"})");
  ASSERT_TRUE(std::holds_alternative<LogMessage>(log));
  // A page's fatal line must not end the process.
  EXPECT_EQ(std::get<LogMessage>(log).level, log::Level::Error);
  const PageMessage browser =
      ParsePageMessage(R"({"kind":"browser","action":"url","target":"https://x.org"})");
  ASSERT_TRUE(std::holds_alternative<BrowserMessage>(browser));
  EXPECT_EQ(std::get<BrowserMessage>(browser).target, "https://x.org");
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
    changed_.wait_for(lock, 10s, [&] { return answers_.size() >= count; });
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
  const auto start = std::chrono::steady_clock::now();
  loop.Submit({1, "probe.Probe.Slow", json::array()}, 10);
  loop.Submit({2, "probe.Probe.Slow", json::array()}, 20);
  loop.Submit({3, "probe.Probe.Nope", json::array()}, 10);
  const auto got = answers.WaitFor(3);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  loop.Stop();
  EXPECT_EQ(got, (std::map<std::int64_t, std::string>{
                     {1, "10 1"},
                     {2, "20 1"},
                     {3, "10 error: no method named \"probe.Probe.Nope\" is bound"}}));
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 1800ms);  // side by side, not one after the other
}

}  // namespace
}  // namespace platform::shell
