// Errors are values: every shell operation that can fail answers one of these.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace pravela::shell {

struct Error {
  std::string text;
};

// Classes rather than aliases of std::expected, so that they can be [[nodiscard]]: a failure is
// handled or dropped on purpose (ignore), never forgotten.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using std::expected<T, Error>::expected;
  Result(const std::expected<T, Error>& other) : std::expected<T, Error>(other) {}
  Result(std::expected<T, Error>&& other) : std::expected<T, Error>(std::move(other)) {}
};

class [[nodiscard]] Status : public std::expected<void, Error> {
 public:
  using std::expected<void, Error>::expected;
  Status(const std::expected<void, Error>& other) : std::expected<void, Error>(other) {}
  Status(std::expected<void, Error>&& other) : std::expected<void, Error>(std::move(other)) {}
};

inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected<Error>(Error{std::move(text)});
}

// A failure passed on as the caller's own: `if (!built) return failure_of(built);`.
template <class T>
std::unexpected<Error> failure_of(const std::expected<T, Error>& failed) {
  return std::unexpected<Error>(failed.error());
}

// For callbacks no exception may leave (a C library's signal, a COM object's method, a window
// procedure): a body that throws gets the answer it would give on failure instead.
template <class Call, class Fallback>
auto guarded(Call&& call, Fallback fallback) noexcept -> decltype(call()) {
  try {
    return std::forward<Call>(call)();
  } catch (...) {
    return fallback;
  }
}

template <class Call>
void guarded(Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
  } catch (...) {
    // Dropped: the event had no answer to give.
  }
}

// Drops a result on purpose: the behaviour ignores this failure.
template <class T>
void ignore(const T&) {}

}  // namespace pravela::shell
