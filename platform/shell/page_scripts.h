#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// The scripts the shell evaluates in the host document, each ending in `void 0` so that
// no evaluation reports a DOM node or a promise as its value. Each is guarded: one meant
// for a document that has just gone meets the next before its runtime and does nothing.

// A double-quoted JavaScript string literal of text, safe for any text.
std::string JsStringLiteral(std::string_view text);

std::string BindScript(const std::vector<std::string>& binding_names);
std::string AddStyleScript(std::string_view css);
std::string RunPageScript(std::string_view js);
std::string ReadyScript();
// Before the runtime has loaded, the event is dropped.
std::string DeliverScript(std::string_view name, std::string_view json_args);
// error empty means success; json_result is then the answer's JSON text.
std::string SettleScript(std::int64_t id, std::optional<std::string_view> error,
                         std::string_view json_result);

}  // namespace platform::shell
