// The opener facility: an address handed to the program the system associates with its scheme
// (ShellExecuteExW with the "open" verb), naming no program of its own.
#pragma once

#include <string_view>

#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::windows {

// From the UI thread the launch starts on a thread of its own and the answer is success at once
// (the UI thread never waits: a handler can take seconds to start). From any other thread the
// launch runs there and the answer is the system's.
Status open_with_default_handler(UiThread& ui, std::string_view url);

}  // namespace pravela::shell::windows
