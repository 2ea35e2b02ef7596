#include "platform/shell/page_scripts.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace platform::shell {
namespace {

// A call of the runtime's, which does nothing in a document the runtime is not in (yet):
// a script the shell sent for one document may arrive in the next.
std::string ShellCall(std::string_view call) {
  return fmt::format("if(window.shell)shell.{};void 0", call);
}

}  // namespace

std::string JsStringLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else if (c == '\xe2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xa8' || text[i + 2] == '\xa9')) {
          // U+2028 and U+2029 end a line inside a literal for older engines.
          out += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string BindScript(const std::vector<std::string>& binding_names) {
  nlohmann::json names = nlohmann::json::array();
  for (const std::string& name : binding_names) names.push_back(name);
  return ShellCall(fmt::format("_bind({})", names.dump()));
}

std::string AddStyleScript(std::string_view css) {
  return ShellCall(fmt::format("_addStyle({})", JsStringLiteral(css)));
}

std::string RunPageScript(std::string_view js) {
  return ShellCall(fmt::format("_runScript({})", JsStringLiteral(js)));
}

std::string ReadyScript() { return ShellCall("_ready()"); }

std::string DeliverScript(std::string_view name, std::string_view json_args) {
  return ShellCall(
      fmt::format("_deliver({},{})", JsStringLiteral(name), JsStringLiteral(json_args)));
}

std::string SettleScript(std::int64_t id, std::optional<std::string_view> error,
                         std::string_view json_result) {
  if (error) return ShellCall(fmt::format("_settle({},{},null)", id, JsStringLiteral(*error)));
  return ShellCall(fmt::format("_settle({},null,{})", id, JsStringLiteral(json_result)));
}

}  // namespace platform::shell
