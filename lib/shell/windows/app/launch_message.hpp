// What a second launch sends the running instance: its arguments and working directory, as one
// message. Pure: the single-instance guard carries the bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravela::shell::windows {

struct ForwardedLaunch {
  std::vector<std::string> argv;  // the program path first
  std::string cwd;
  friend bool operator==(const ForwardedLaunch&, const ForwardedLaunch&) = default;
};

// Far above any real command line; a larger message is not a launch.
inline constexpr std::size_t kMaxLaunchMessage = 1 << 20;

// JSON text: {"argv": [...], "cwd": "..."}.
std::string encode_launch(const ForwardedLaunch& launch);
// nullopt for anything that is not exactly such a message (any other sender may write to the
// window): not JSON, other types, an empty argv, text that is not UTF-8, or an oversized one.
std::optional<ForwardedLaunch> decode_launch(std::string_view message);

}  // namespace pravela::shell::windows
