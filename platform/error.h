#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

// An error value: empty means success. Platform operations that can fail return one,
// alone or inside a Result. Both are [[nodiscard]]: a failure must not vanish unread, and
// a `(void)` cast marks the few places where ignoring it is the rule.
class [[nodiscard]] Error {
 public:
  Error() = default;
  explicit Error(std::string message) : message_(std::move(message)) {}

  explicit operator bool() const { return !message_.empty(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// A value or the error that kept it from being made. Check ok() first: value() on an
// error, or error() on a value, throws std::bad_variant_access.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const Error& error() const& { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace platform
