// A principal window's zoom through WebView2's controller: the remembered level set before the
// first page, and every change of it (the user's keys and wheel, which the runtime handles
// itself) remembered in the shared zoom file.
#pragma once

namespace pravela::shell::windows {

struct WindowEntry;

// Once the view is made.
void remember_zoom(WindowEntry& entry);

}  // namespace pravela::shell::windows
