// A site's `Retry-After` answer: how long it asks to be left alone before the next try.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace pravela::shell {

// The wait that `value` asks for at `now`: a number of seconds, or a date (the HTTP date format,
// "Sun, 06 Nov 1994 08:49:37 GMT"), a date already past being no wait. Nullopt for anything
// else: an empty or malformed value asks for nothing.
std::optional<std::chrono::seconds> retry_after_wait(std::string_view value,
                                                     std::chrono::system_clock::time_point now);

}  // namespace pravela::shell
