#include "platform/shell/page_message.h"

#include <cstdint>
#include <string>

#include <fmt/core.h>

namespace platform::shell {
namespace {

using nlohmann::json;

std::optional<std::int64_t> ReadId(const json& message) {
  const auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) return std::nullopt;
  // Above the signed range the id would wrap, and the answer would go to another call.
  if (id->is_number_unsigned() &&
      id->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return id->get<std::int64_t>();
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The id written at `at` (just behind a quoted "id"): blanks, a colon, blanks, up to 18
// digits with an optional minus, then a blank, a comma or a closing brace.
std::optional<std::int64_t> IdAt(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at == text.size() || text[at] != ':') return std::nullopt;
  ++at;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const std::size_t start = at;
  if (at < text.size() && text[at] == '-') ++at;
  const std::size_t digits = at;
  while (at < text.size() && at - digits < 19 && text[at] >= '0' && text[at] <= '9') ++at;
  const std::size_t count = at - digits;
  if (count == 0 || count > 18 || at == text.size()) return std::nullopt;
  if (!IsBlank(text[at]) && text[at] != ',' && text[at] != '}') return std::nullopt;
  return std::stoll(std::string(text.substr(start, at - start)));
}

// For a text that is not JSON: a call id written in it, if one can be made out. Scanned
// by hand: a regular expression recurses once a character and overflows the stack on a
// long message.
std::optional<std::int64_t> ScanId(std::string_view text) {
  constexpr std::string_view kKey = "\"id\"";
  for (std::size_t at = text.find(kKey); at != std::string_view::npos;
       at = text.find(kKey, at + 1)) {
    if (const std::optional<std::int64_t> id = IdAt(text, at + kKey.size())) return id;
  }
  return std::nullopt;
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
