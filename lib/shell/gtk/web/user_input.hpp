// The keys, mouse side buttons and Ctrl+wheel of every browser, in each window: reload,
// history, zoom (remembered for principal windows), find, print and full screen. The page has
// every key first; only one it leaves alone comes here. The actions are decided by the shell's
// table (user_actions.hpp); this maps GDK's events in and carries the actions out.
#pragma once

#include "web/window_entry.hpp"

namespace pravela::shell::gtk {

// UI thread, once, while the window is built (its view already under its find bar): connects
// the handlers and gives a principal window its remembered zoom.
void connect_user_input(WindowEntry& entry);

}  // namespace pravela::shell::gtk
