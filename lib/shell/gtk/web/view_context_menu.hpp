// The context menu of a window's page, made for an installed app: the engine's items that fit
// (editing, spelling suggestions, copying, history), none of a browser's, and the program's own
// "Abrir link", which goes through the window's routing as a click on the link would.
#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

void connect_context_menu(WebKitWebView* view);

}  // namespace pravela::shell::gtk
