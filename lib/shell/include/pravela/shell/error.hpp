// Errors are values: every shell operation that can fail answers one of these.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace pravela::shell {

struct Error {
  std::string text;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected<Error>(Error{std::move(text)});
}

// Drops a result on purpose: the behaviour ignores this failure.
template <class T>
void ignore(const T&) {}

}  // namespace pravela::shell
