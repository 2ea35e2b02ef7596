#include "platform/shell/page_scripts.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace platform::shell {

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
  return fmt::format("if(window.shell)shell._bind({});void 0", names.dump());
}

std::string AddStyleScript(std::string_view css) {
  return fmt::format("if(window.shell)shell._addStyle({});void 0", JsStringLiteral(css));
}

std::string RunPageScript(std::string_view js) {
  return fmt::format("if(window.shell)shell._runScript({});void 0", JsStringLiteral(js));
}

std::string ReadyScript() { return "if(window.shell)shell._ready();void 0"; }

std::string DeliverScript(std::string_view name, std::string_view json_args) {
  return fmt::format("if(window.shell)shell._deliver({},{});void 0", JsStringLiteral(name),
                     JsStringLiteral(json_args));
}

std::string SettleScript(std::int64_t id, std::optional<std::string_view> error,
                         std::string_view json_result) {
  if (error) {
    return fmt::format("if(window.shell)shell._settle({},{},null);void 0", id,
                       JsStringLiteral(*error));
  }
  return fmt::format("if(window.shell)shell._settle({},null,{});void 0", id,
                     JsStringLiteral(json_result));
}

}  // namespace platform::shell
