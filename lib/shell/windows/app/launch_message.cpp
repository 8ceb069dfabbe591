/*
 * Turns a launch into one line of JSON and back, so that decoding refuses a malformed message as a
 * whole instead of returning part of it.
 */
#include "app/launch_message.hpp"

#include <nlohmann/json.hpp>

namespace pravela::shell::windows {

std::string encode_launch(const ForwardedLaunch& launch) {
  nlohmann::ordered_json message;
  message["argv"] = launch.argv;
  message["cwd"] = launch.cwd;
  // Arguments the system could not turn into UTF-8 still travel, with U+FFFD in place.
  return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<ForwardedLaunch> decode_launch(std::string_view message) {
  // Measured before parsing, so an oversized message costs no parse.
  if (message.size() > kMaxLaunchMessage) return std::nullopt;
  // With exceptions off, bad JSON comes back as a discarded value, which the next line tests.
  nlohmann::json document = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  auto argv = document.find("argv");
  auto cwd = document.find("cwd");
  if (argv == document.end() || !argv->is_array() || argv->empty()) return std::nullopt;
  if (cwd == document.end() || !cwd->is_string()) return std::nullopt;
  ForwardedLaunch launch;
  for (const nlohmann::json& argument : *argv) {
    // One argument that is not a string rejects the launch, even after others were copied.
    if (!argument.is_string()) return std::nullopt;
    launch.argv.push_back(argument.get<std::string>());
  }
  launch.cwd = cwd->get<std::string>();
  return launch;
}

}  // namespace pravela::shell::windows
