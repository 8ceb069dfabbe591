// The web view's print dialog, for the page's print command and the print key.
#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

// Opens the dialog once the current event is done: it runs a loop of its own until it closes,
// and whoever asked (a page call, a key) must not wait inside it.
void open_print_dialog(WebKitWebView* view);

}  // namespace pravela::shell::gtk
