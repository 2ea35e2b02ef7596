#include "platform/shell/binding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "pkg/sys/stats.h"
#include "platform/shell/event_queue.h"

namespace platform::shell {
namespace {

// A service whose start hook may be written wrongly.
class Probe final {
 public:
  int Add(int a, int b) { return a + b; }
  Error Startup(ShellRuntime) {
    ++hook_calls;
    return {};
  }
  void StartupTakingNothing() {}
  Error StartupWithTwo(ShellRuntime, int) { return {}; }
  int StartupReturningInt(ShellRuntime) { return 0; }
  std::atomic<int> hook_calls{0};
};

ServiceDescription Describe(std::shared_ptr<Probe> probe, Method startup) {
  startup.name = "Startup";
  return {"probe", "Probe", {MakeMethod("Add", probe, &Probe::Add), std::move(startup)}};
}

TEST(BindServices, NamesAreInNameOrderAndTheHookIsKeptOffThePage) {
  const auto stats = std::make_shared<sys::Stats>();
  const auto probe = std::make_shared<Probe>();
  const Result<Bindings> bound =
      BindServices({stats->Describe(), Describe(probe, MakeMethod("", probe, &Probe::Startup))});
  ASSERT_TRUE(bound.ok()) << bound.error().message();
  EXPECT_EQ(bound.value().names(),
            (std::vector<std::string>{"probe.Probe.Add", "sys.Stats.GetCPUUsage"}));
  ASSERT_EQ(bound.value().hooks.size(), 2u);
  EXPECT_EQ(bound.value().hooks[0].binding_name, "sys.Stats.Startup");
  EXPECT_EQ(bound.value().hooks[1].binding_name, "probe.Probe.Startup");

  // Binding calls no hook; calling it is RunShell's.
  EXPECT_EQ(probe->hook_calls.load(), 0);
  EXPECT_FALSE(bound.value().hooks[1].call(ShellRuntime(std::make_shared<EventQueue>())));
  EXPECT_EQ(probe->hook_calls.load(), 1);
}

TEST(BindServices, MalformedHookFailsBinding) {
  const auto probe = std::make_shared<Probe>();
  const Method malformed[] = {
      MakeMethod("", probe, &Probe::StartupTakingNothing),
      MakeMethod("", probe, &Probe::StartupWithTwo),
      MakeMethod("", probe, &Probe::StartupReturningInt),
      MakeMethod("", probe, &Probe::Add),
  };
  for (const Method& method : malformed) {
    const Result<Bindings> bound = BindServices({Describe(probe, method)});
    ASSERT_FALSE(bound.ok());
    EXPECT_EQ(bound.error().message(),
              "cannot bind probe.Probe.Startup: a start hook must take the runtime handle and "
              "return an error");
  }
}

TEST(BindServices, RefusesNamesThePageCouldNotReach) {
  const auto probe = std::make_shared<Probe>();
  const auto stats = std::make_shared<sys::Stats>();
  const struct {
    std::vector<ServiceDescription> services;
    const char* error;
  } cases[] = {
      {{stats->Describe(), stats->Describe()},
       "cannot bind sys.Stats.GetCPUUsage: it is bound already"},
      {{{"probe", "Pro.be", {MakeMethod("Add", probe, &Probe::Add)}}},
       "cannot bind \"probe.Pro.be\": package and type must be identifiers"},
      {{{"probe", "Probe", {MakeMethod("Add.More", probe, &Probe::Add)}}},
       "cannot bind \"probe.Probe.Add.More\": the method name must be an identifier"},
  };
  for (const auto& c : cases) {
    const Result<Bindings> bound = BindServices(c.services);
    ASSERT_FALSE(bound.ok()) << c.error;
    EXPECT_EQ(bound.error().message(), c.error);
  }
}

TEST(MakeMethod, WholeNumberParametersTakeOnlyWholeNumbersInRange) {
  const auto probe = std::make_shared<Probe>();
  const Method add = MakeMethod("Add", probe, &Probe::Add);
  const auto sum = add.call(nlohmann::json::parse("[-1, 2]"));
  ASSERT_TRUE(sum.ok());
  EXPECT_EQ(sum.value(), 1);
  for (const char* args : {"[1e300, 1]", "[1.5, 1]", "[4294967296, 0]", "[-2147483649, 0]",
                           "[18446744073709551615, 0]", "[\"3\", 1]", "[true, 1]", "[null, 1]"}) {
    const auto answer = add.call(nlohmann::json::parse(args));
    ASSERT_FALSE(answer.ok()) << args;
    EXPECT_NE(answer.error().message().find("bad argument"), std::string::npos) << args;
  }
}

}  // namespace
}  // namespace platform::shell
