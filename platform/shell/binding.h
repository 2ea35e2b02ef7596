#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/shell/service.h"

namespace platform::shell {

// A start hook found while binding: called once by RunShell, never from the page.
struct StartHook {
  std::string binding_name;
  std::function<Error(const ShellRuntime&)> call;
};

// What binding the registered services gave: the page-callable methods by binding name
// (package.Type.Method) and the start hooks in binding order.
struct Bindings {
  std::map<std::string, Method> methods;
  std::vector<StartHook> hooks;

  std::vector<std::string> names() const;
};

// The name a start hook must have.
inline constexpr std::string_view kStartHookName = "Startup";

// Binds the services in order, each one's methods in name order. A method named Startup
// is the start hook and must take exactly the runtime handle and return an error value;
// otherwise, or for a name that is not an identifier or is bound twice, binding fails.
Result<Bindings> BindServices(const std::vector<ServiceDescription>& services);

}  // namespace platform::shell
