// A principal window's zoom through WebView2's controller: the remembered level set before the
// first page, and every change of it (the user's keys and wheel, which the runtime handles
// itself) remembered in the shared zoom file.
#pragma once

#include "web/webview2.hpp"

namespace pravela::shell::windows {

struct WindowEntry;

// Once the view is made, before its events are heard.
void set_remembered_zoom(WindowEntry& entry);
// ZoomFactorChanged (view_setup.cpp's table).
void on_zoom_changed(WindowEntry& entry, IUnknown* args);

}  // namespace pravela::shell::windows
