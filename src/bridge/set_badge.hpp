// The taskbar badge of the calling window.
#pragma once

#include <cstdint>
#include <optional>

#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::bridge {

// 0 clears the badge; any other count, and a badge without a number (nullopt), shows the same
// dot: the number itself is never shown. The window's error text passes through.
shell::Status set_badge(shell::Window& window, std::optional<std::int64_t> count);

}  // namespace pravela::bridge
