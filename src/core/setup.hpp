// The setup hook: everything the application builds once the event loop is ready.
#pragma once

#include "pravela/shell/app.hpp"

namespace pravela::core {

// Site addresses, initial address, bridge script, main window, deep-link subscription, tray,
// in that order; the first failure is the hook's failure, which ends the process even when the
// main window already stands.
shell::Status setup(shell::App& app);

}  // namespace pravela::core
