#include "platform/shell/binding.h"

#include <algorithm>
#include <cctype>

#include <fmt/core.h>

namespace platform::shell {
namespace {

bool IsIdentifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

bool IsStartHook(const Method& method) {
  using Kind = Method::Kind;
  return method.hook && method.parameters == std::vector<Kind>{Kind::kShellRuntime} &&
         method.results == std::vector<Kind>{Kind::kError};
}

}  // namespace

std::vector<std::string> Bindings::names() const {
  std::vector<std::string> names;
  for (const auto& [name, method] : methods) names.push_back(name);
  return names;
}

Result<Bindings> BindServices(const std::vector<ServiceDescription>& services) {
  Bindings bindings;
  for (const ServiceDescription& service : services) {
    if (!IsIdentifier(service.package) || !IsIdentifier(service.type)) {
      return Error(fmt::format("cannot bind \"{}.{}\": package and type must be identifiers",
                               service.package, service.type));
    }
    std::vector<const Method*> methods;
    for (const Method& method : service.methods) methods.push_back(&method);
    std::sort(methods.begin(), methods.end(),
              [](const Method* a, const Method* b) { return a->name < b->name; });

    for (const Method* method : methods) {
      const std::string name = fmt::format("{}.{}.{}", service.package, service.type, method->name);
      if (!IsIdentifier(method->name)) {
        return Error(
            fmt::format("cannot bind \"{}\": the method name must be an identifier", name));
      }
      const bool taken = bindings.methods.contains(name) ||
                         std::any_of(bindings.hooks.begin(), bindings.hooks.end(),
                                     [&](const StartHook& h) { return h.binding_name == name; });
      if (taken) return Error(fmt::format("cannot bind {}: it is bound already", name));
      if (method->name == kStartHookName) {
        if (!IsStartHook(*method)) {
          return Error(fmt::format(
              "cannot bind {}: a start hook must take the runtime handle and return an error",
              name));
        }
        bindings.hooks.push_back({name, method->hook});
        continue;
      }
      if (!method->call) return Error(fmt::format("cannot bind {}: it has no call", name));
      bindings.methods.emplace(name, *method);
    }
  }
  return bindings;
}

}  // namespace platform::shell
