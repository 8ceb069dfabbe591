// Strict reading of a command's JSON arguments. Every problem becomes the channel's argument
// error for the command (argument_error_text), so a command body only ever sees typed values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"

namespace pravela::shell {

// The channel's answer to a call whose arguments are malformed; it names the command.
std::string argument_error_text(std::string_view command, std::string_view problem);

class CommandArguments {
 public:
  // The page's argument object. "" and "null" count as an empty object; any other text that
  // is not one JSON object is refused.
  static Result<CommandArguments> parse(std::string_view command, std::string_view json);

  // A member that must be present and a JSON string.
  Result<std::string> required_string(std::string_view name) const;
  // A member that may be absent or null (nullopt), and is otherwise a JSON integer within the
  // signed 64-bit range: no fraction (2.5, 2.0), no exponent (1e2), no text ("3").
  Result<std::optional<std::int64_t>> optional_int64(std::string_view name) const;

  // The whole object written back as compact JSON text.
  std::string json() const;

 private:
  struct Object;
  CommandArguments(std::string command, std::shared_ptr<const Object> object);
  std::string command_;
  std::shared_ptr<const Object> object_;
};

}  // namespace pravela::shell
