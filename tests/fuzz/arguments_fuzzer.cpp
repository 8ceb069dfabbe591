// libFuzzer target for the channel's argument reading. The input is three texts: the page's
// argument JSON, a member name and a command name. Invariants:
//  - "" and "null" are the empty object; any other text is taken exactly when it is one JSON
//    object, and every refusal is the channel's argument error for the command;
//  - a string member is read as the member's exact text, and anything else is refused;
//  - an integer member is read only when the text is a JSON integer within 64 bits, and its
//    value prints as the member does; absent or null is "no value".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_input.hpp"
#include "pravela/shell/plumbing/arguments.hpp"
#include "pravela/shell/plumbing/channel.hpp"

namespace pravela {
namespace {

using fuzz::check;
using shell::CommandArguments;

bool is_argument_error(const shell::Error& error, std::string_view command) {
  return error.text.starts_with(shell::argument_error_text(command, "")) &&
         error.text.size() > shell::argument_error_text(command, "").size();
}

void check_string(const CommandArguments& arguments, const nlohmann::json& object,
                  std::string_view name, std::string_view command) {
  const auto read = arguments.required_string(name);
  const auto found = object.find(name);
  const bool is_string = found != object.end() && found->is_string();
  check(read.has_value() == is_string, "string member", name);
  if (read) {
    check(*read == found->get_ref<const std::string&>(), "string member's text", *read);
  } else {
    check(is_argument_error(read.error(), command), "string refusal", read.error().text);
  }
}

void check_int64(const CommandArguments& arguments, const nlohmann::json& object,
                 std::string_view name, std::string_view command) {
  const auto read = arguments.optional_int64(name);
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) {
    check(read.has_value() && !read->has_value(), "absent integer member", name);
    return;
  }
  if (!read) {
    check(is_argument_error(read.error(), command), "integer refusal", read.error().text);
    check(!found->is_number_integer() || found->is_number_unsigned(), "integer refused",
          found->dump());
    return;
  }
  check(read->has_value() && found->is_number_integer(), "integer read from a non-integer",
        found->dump());
  check(std::to_string(**read) == found->dump(), "integer's value", found->dump());
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  const auto parts = fuzz::split_texts(data, size, 3);
  const std::string_view json = parts[0];
  const std::string_view name = parts.size() > 1 ? parts[1] : "title";
  const std::string_view command = parts.size() > 2 ? parts[2] : "notify";

  const auto arguments = CommandArguments::parse(command, json);
  nlohmann::json object = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (json.empty() || json == "null") object = nlohmann::json::object();
  const bool is_object = !object.is_discarded() && object.is_object();
  fuzz::check(arguments.has_value() == is_object, "object taken or refused", json);
  if (!arguments) {
    fuzz::check(is_argument_error(arguments.error(), command), "refusal", arguments.error().text);
    return 0;
  }
  check_string(*arguments, object, name, command);
  check_int64(*arguments, object, name, command);
  // The members the desktop commands read, whatever the input names.
  for (std::string_view member : {"title", "body", "url", "count"}) {
    check_string(*arguments, object, member, command);
    check_int64(*arguments, object, member, command);
  }
  return 0;
}
