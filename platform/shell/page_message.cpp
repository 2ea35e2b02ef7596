#include "platform/shell/page_message.h"

#include <regex>

#include <fmt/core.h>

namespace platform::shell {
namespace {

using nlohmann::json;

std::optional<std::int64_t> ReadId(const json& message) {
  const auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) return std::nullopt;
  return id->get<std::int64_t>();
}

// For a text that is not JSON: a call id written in it, if one can be made out.
std::optional<std::int64_t> ScanId(std::string_view text) {
  static const std::regex kId(R"re("id"\s*:\s*(-?[0-9]{1,18})[\s,}])re");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(text.begin(), text.end(), match, kId)) return std::nullopt;
  return std::stoll(match[1].str());
}

std::optional<std::string> ReadString(const json& message, const char* key) {
  const auto value = message.find(key);
  if (value == message.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<log::Level> PageLevel(const std::string& name) {
  if (name == "debug") return log::Level::Debug;
  if (name == "info") return log::Level::Info;
  if (name == "warning") return log::Level::Warning;
  if (name == "error") return log::Level::Error;
  // A page's fatal line is written as an error: page input never ends the process.
  if (name == "fatal") return log::Level::Error;
  return std::nullopt;
}

PageMessage ParseCall(const json& message) {
  const std::optional<std::int64_t> id = ReadId(message);
  if (!id) return BadMessage{"page call without a whole-number id", std::nullopt};
  const std::optional<std::string> name = ReadString(message, "name");
  if (!name) return BadMessage{"page call without a method name", id};
  const auto args = message.find("args");
  if (args == message.end() || !args->is_array()) {
    return BadMessage{fmt::format("page call of {}: the arguments are not a list", *name), id};
  }
  return CallMessage{*id, *name, *args};
}

}  // namespace

PageMessage ParsePageMessage(std::string_view text) {
  const json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return BadMessage{"page message is not JSON", ScanId(text)};
  if (!message.is_object()) return BadMessage{"page message is not a JSON object", std::nullopt};
  const std::optional<std::string> kind = ReadString(message, "kind");
  if (!kind) return BadMessage{"page message without a kind", ReadId(message)};

  if (*kind == "loaded") return LoadedMessage{};
  if (*kind == "ack") return AckMessage{};
  if (*kind == "call") return ParseCall(message);
  if (*kind == "emit") {
    const std::optional<std::string> name = ReadString(message, "name");
    const auto data = message.find("data");
    if (!name || data == message.end() || !data->is_array()) {
      return BadMessage{"page event without a name and a data list", std::nullopt};
    }
    return EmitMessage{*name, *data};
  }
  if (*kind == "log") {
    const std::optional<std::string> level = ReadString(message, "level");
    const std::optional<std::string> text_field = ReadString(message, "message");
    const std::optional<log::Level> parsed = level ? PageLevel(*level) : std::nullopt;
    if (!parsed || !text_field) {
      return BadMessage{"page log line without a known level and a message", std::nullopt};
    }
    return LogMessage{*parsed, *text_field};
  }
  if (*kind == "browser") {
    const std::optional<std::string> action = ReadString(message, "action");
    const std::optional<std::string> target = ReadString(message, "target");
    if (!action || !target) return BadMessage{"browser action without action and target", {}};
    return BrowserMessage{*action, *target};
  }
  return BadMessage{fmt::format("page message of unknown kind \"{}\"", *kind), ReadId(message)};
}

}  // namespace platform::shell
