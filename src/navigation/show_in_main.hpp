// Showing a panel address in the main window, from a routing task or a deep link.
#pragma once

#include "pravela/shell/app.hpp"
#include "pravela/url/url.hpp"

namespace pravela::navigation {

// The main window loads the address (again, when it already shows it) and comes forward, in
// the backoffice window's place when that one is visible. Nothing happens without a main window;
// a failed navigation is dropped and the window still comes forward.
void show_in_main(shell::App& app, const url::Url& target);

}  // namespace pravela::navigation
