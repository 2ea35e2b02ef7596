#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "platform/error.h"
#include "platform/shell/runtime.h"

namespace platform::shell {

// One public method of a bound object as the shell sees it: its name, the kinds of its
// parameters and results, and how to call it.
struct Method {
  // What a parameter or a result is, as far as binding cares.
  enum class Kind { kShellRuntime, kValue, kError };

  std::string name;
  std::vector<Kind> parameters;
  std::vector<Kind> results;  // empty for void
  // A page call: the decoded argument list in, the JSON answer or an error out.
  std::function<Result<nlohmann::json>(const nlohmann::json& args)> call;
  // Set when the method takes exactly the runtime handle and returns an error value.
  std::function<Error(const ShellRuntime&)> hook;
};

// What a bound object tells the shell about itself; binding names are
// package.Type.Method.
struct ServiceDescription {
  std::string package;
  std::string type;
  std::vector<Method> methods;
};

// An object that can be bound to the shell.
//
// Threads: the shell calls Describe and then the start hook on the main thread inside
// RunShell, before the page can call anything. Each page call runs on a thread of its
// own, so a bound method may run several times at once and beside any task the service
// started; a service guards what its methods share. A running call keeps the object
// alive, even past the window's end.
class Service {
 public:
  virtual ~Service() = default;
  virtual ServiceDescription Describe() = 0;
};

namespace detail {

template <typename T>
constexpr Method::Kind KindOf() {
  if constexpr (std::is_same_v<std::decay_t<T>, ShellRuntime>) {
    return Method::Kind::kShellRuntime;
  } else if constexpr (std::is_same_v<std::decay_t<T>, Error>) {
    return Method::Kind::kError;
  } else {
    return Method::Kind::kValue;
  }
}

// A value as the page receives it; a null pointer is JSON null.
template <typename T>
nlohmann::json ToJson(const T& value) {
  return nlohmann::json(value);
}
template <typename T>
nlohmann::json ToJson(const std::unique_ptr<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// One page argument as the parameter's type. A whole-number parameter takes only a JSON
// whole number within its range: nlohmann would cast 1e300 or -1 without a word.
template <typename T>
T ArgFromJson(const nlohmann::json& arg) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    if (arg.is_number_unsigned()) {
      const auto value = arg.get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return static_cast<T>(value);
      }
    } else if (arg.is_number_integer()) {
      const auto value = arg.get<std::int64_t>();
      if (std::in_range<T>(value)) return static_cast<T>(value);
    }
    throw std::invalid_argument(fmt::format("{} is not a whole number in range", arg.dump()));
  } else {
    return arg.get<T>();
  }
}

template <typename R>
std::vector<Method::Kind> ResultKinds() {
  if constexpr (std::is_void_v<R>) {
    return {};
  } else {
    return {KindOf<R>()};
  }
}

template <typename T, typename R, typename... Args, std::size_t... I>
Result<nlohmann::json> CallWithJson(T& self, R (T::*fn)(Args...), const nlohmann::json& args,
                                    std::index_sequence<I...>) {
  try {
    if constexpr (std::is_void_v<R>) {
      (self.*fn)(ArgFromJson<std::decay_t<Args>>(args.at(I))...);
      return nlohmann::json(nullptr);
    } else if constexpr (std::is_same_v<R, Error>) {
      const Error error = (self.*fn)(ArgFromJson<std::decay_t<Args>>(args.at(I))...);
      if (error) return error;
      return nlohmann::json(nullptr);
    } else {
      return ToJson((self.*fn)(ArgFromJson<std::decay_t<Args>>(args.at(I))...));
    }
  } catch (const nlohmann::json::exception& e) {
    return Error(fmt::format("bad argument: {}", e.what()));
  } catch (const std::invalid_argument& e) {
    return Error(fmt::format("bad argument: {}", e.what()));
  }
}

}  // namespace detail

// Describes a member function of a shared object, keeping the object alive.
template <typename T, typename R, typename... Args>
Method MakeMethod(std::string name, std::shared_ptr<T> self, R (T::*fn)(Args...)) {
  Method method;
  method.name = std::move(name);
  (method.parameters.push_back(detail::KindOf<Args>()), ...);
  method.results = detail::ResultKinds<R>();

  constexpr bool kTakesRuntime = (std::is_same_v<std::decay_t<Args>, ShellRuntime> || ...);
  if constexpr (kTakesRuntime) {
    if constexpr (sizeof...(Args) == 1 && std::is_same_v<R, Error>) {
      method.hook = [self, fn](const ShellRuntime& runtime) { return ((*self).*fn)(runtime); };
    }
    method.call = [](const nlohmann::json&) -> Result<nlohmann::json> {
      return Error("method needs the runtime handle and cannot be called from the page");
    };
  } else {
    method.call = [self, fn](const nlohmann::json& args) -> Result<nlohmann::json> {
      if (!args.is_array() || args.size() != sizeof...(Args)) {
        return Error(fmt::format("takes {} argument(s)", sizeof...(Args)));
      }
      return detail::CallWithJson(*self, fn, args, std::index_sequence_for<Args...>{});
    };
  }
  return method;
}

}  // namespace platform::shell
