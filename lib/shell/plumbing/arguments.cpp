/*
 * Parses the JSON arguments of a command once, then hands out typed values by name. parse accepts
 * nothing but an object, and the lookups rely on that. Each failure is worded by
 * argument_error_text, so it names the command it belongs to.
 */
#include "pravela/shell/plumbing/arguments.hpp"

#include <limits>

#include <nlohmann/json.hpp>

namespace pravela::shell {

std::string argument_error_text(std::string_view command, std::string_view problem) {
  return "invalid arguments for command " + std::string(command) + ": " + std::string(problem);
}

struct CommandArguments::Object {
  nlohmann::json value;
};

CommandArguments::CommandArguments(std::string command, std::shared_ptr<const Object> object)
    : command_(std::move(command)), object_(std::move(object)) {}

Result<CommandArguments> CommandArguments::parse(std::string_view command, std::string_view json) {
  auto object = std::make_shared<Object>();
  // No text and a bare null both count as an empty argument list. The comparison is exact: null
  // with a space around it goes to the parser and is refused as not an object.
  if (json.empty() || json == "null") {
    object->value = nlohmann::json::object();
  } else {
    // No exceptions: malformed text, bad UTF-8 and lone surrogates come back as "discarded".
    object->value = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (object->value.is_discarded()) {
      return fail(argument_error_text(command, "not valid JSON"));
    }
    if (!object->value.is_object()) {
      return fail(argument_error_text(command, "not a JSON object"));
    }
  }
  return CommandArguments(std::string(command), std::move(object));
}

Result<std::string> CommandArguments::required_string(std::string_view name) const {
  const nlohmann::json& object = object_->value;
  auto found = object.find(name);
  if (found == object.end()) {
    return fail(argument_error_text(command_, "missing " + std::string(name)));
  }
  if (!found->is_string()) {
    return fail(argument_error_text(command_, std::string(name) + " must be a string"));
  }
  return found->get<std::string>();
}

Result<std::optional<std::int64_t>> CommandArguments::optional_int64(std::string_view name) const {
  const nlohmann::json& object = object_->value;
  auto found = object.find(name);
  // Absent and null give the same empty optional inside a successful result, so a caller cannot
  // tell them apart.
  if (found == object.end() || found->is_null()) return std::optional<std::int64_t>();
  // The reader keeps integers that fit 64 bits as integers and writes every fraction or
  // exponent as a float, so the type alone tells an integer literal apart.
  if (found->is_number_integer() && !found->is_number_unsigned()) {
    return std::optional<std::int64_t>(found->get<std::int64_t>());
  }
  if (found->is_number_unsigned()) {
    auto value = found->get<std::uint64_t>();
    // 9223372036854775807 passes, while 9223372036854775808 fits the unsigned type but not the
    // signed one and falls through to the error, as 1.0 does.
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::optional<std::int64_t>(static_cast<std::int64_t>(value));
    }
  }
  return fail(
      argument_error_text(command_, std::string(name) + " must be a 64-bit integer or null"));
}

std::string CommandArguments::json() const {
  // Written from the parsed value, not the received text: spacing is gone, keys come out sorted
  // and empty input gives {}.
  return object_->value.dump();
}

}  // namespace pravela::shell
