// A message from the page as the shell reads and answers it: any text must give one
// message, a call must be dispatched or refused without throwing, and every answer the
// shell would evaluate must be a well-formed script for the id the page sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "pkg/sys/stats.h"
#include "platform/shell/binding.h"
#include "platform/shell/event_delivery.h"
#include "platform/shell/page_calls.h"
#include "platform/shell/page_message.h"
#include "platform/shell/page_scripts.h"
#include "platform/shell/service.h"

namespace {

using nlohmann::json;
using namespace platform::shell;
using platform::Result;

// Methods taking numbers, flags, text and lists, as page arguments convert to them.
class Probe final {
 public:
  double Scale(double x, double by) { return x * by; }
  std::int64_t Add(int a, int b) { return std::int64_t{a} + b; }
  std::string Echo(std::string text, bool twice) { return twice ? text + text : text; }
  std::size_t Count(std::vector<std::string> items) { return items.size(); }
  platform::Error Fail(std::string why) { return platform::Error(why); }
};

const Bindings& TheBindings() {
  static const Bindings bindings = [] {
    // The real service, measuring canned times so that a call returns at once.
    const auto stats = std::make_shared<sys::Stats>(
        [](std::chrono::nanoseconds, bool) -> platform::Result<std::vector<double>> {
          return std::vector<double>{37.5};
        });
    const auto probe = std::make_shared<Probe>();
    std::vector<ServiceDescription> services = {
        stats->Describe(),
        {"probe",
         "Probe",
         {MakeMethod("Add", probe, &Probe::Add), MakeMethod("Scale", probe, &Probe::Scale),
          MakeMethod("Echo", probe, &Probe::Echo), MakeMethod("Count", probe, &Probe::Count),
          MakeMethod("Fail", probe, &Probe::Fail)}}};
    Result<Bindings> bound = BindServices(services);
    if (!bound.ok()) std::abort();
    return std::move(bound).value();
  }();
  return bindings;
}

bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xe  ? 3
                          : (c >> 3) == 0x1e ? 4
                                             : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// A script the shell evaluates: one line of valid UTF-8, every string literal closed.
void CheckScript(const std::string& script) {
  if (!ValidUtf8(script)) std::abort();
  for (const char c : script) {
    if (c == '\n' || c == '\r' || c == '\0') std::abort();
  }
  if (script.find("\xe2\x80\xa8") != std::string::npos) std::abort();
  if (script.find("\xe2\x80\xa9") != std::string::npos) std::abort();
}

// The id as the page wrote it, when the text is JSON with a whole-number id.
std::optional<std::string> WrittenId(std::string_view text) {
  const json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  const auto id = parsed.find("id");
  if (id == parsed.end() || !id->is_number_integer()) return std::nullopt;
  return id->dump();
}

void CheckAnswer(std::int64_t id, const Result<json>& answer, std::string_view text) {
  // The answer goes to the call the page made, never to another one.
  const std::optional<std::string> written = WrittenId(text);
  if (written && *written != std::to_string(id)) std::abort();
  if (answer.ok()) {
    CheckScript(SettleScript(id, std::nullopt, EncodeArgs(answer.value())));
  } else {
    if (answer.error().message().empty()) std::abort();
    CheckScript(SettleScript(id, answer.error().message(), ""));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PageMessage message = ParsePageMessage(text);
  if (const auto* call = std::get_if<CallMessage>(&message)) {
    if (!call->args.is_array()) std::abort();
    const Result<json> answer = DispatchCall(TheBindings(), *call);
    // The start hook is never reachable from the page.
    if (answer.ok() && call->name.ends_with(".Startup")) std::abort();
    CheckAnswer(call->id, answer, text);
  } else if (const auto* bad = std::get_if<BadMessage>(&message)) {
    if (bad->error.empty()) std::abort();
    if (bad->id) CheckAnswer(*bad->id, platform::Error(bad->error), text);
  } else if (const auto* emit = std::get_if<EmitMessage>(&message)) {
    if (!emit->data.is_array()) std::abort();
    CheckScript(DeliverScript(emit->name, EncodeArgs(emit->data)));
  }
  return 0;
}
