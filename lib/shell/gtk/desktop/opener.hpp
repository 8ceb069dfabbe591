// The opener facility: an address goes to the program the desktop associates with its scheme.
#pragma once

#include <string_view>

#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::gtk {

// On the UI thread the launch is only started (the answer is success: the UI thread never
// waits); from any other thread the launch runs on the UI thread and the caller waits for its
// outcome, with GIO's error text on failure.
Status open_with_default_handler(UiThread& ui, std::string_view uri);

}  // namespace pravela::shell::gtk
