// A page's call through the host command channel, as the web-process extension delivers it to
// the calling view: identified, checked, handed to the channel, and answered once.
#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

struct WindowEntry;

// Handles the extension's call message; false for any other message (not ours).
bool receive_page_call(WindowEntry& entry, WebKitWebView* view, WebKitUserMessage* message);

}  // namespace pravela::shell::gtk
