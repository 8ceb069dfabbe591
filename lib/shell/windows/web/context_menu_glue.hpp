// The page's context menu, as the program's own: the runtime's items go through the shared menu
// rules (no new windows, no downloads), each one kept is labelled in Portuguese, and "Abrir link"
// loads the link in the window, where the window's navigation rules decide as for a click. The
// menu is drawn by the shell (a popup menu of the window) on a later turn of the loop, under the
// runtime's deferral; the runtime carries out the command chosen.
#pragma once

#include "web/webview2.hpp"

namespace pravela::shell::windows {

struct WindowEntry;

void on_context_menu(WindowEntry& entry, ICoreWebView2ContextMenuRequestedEventArgs* args);

}  // namespace pravela::shell::windows
