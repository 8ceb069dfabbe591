// The program's own window listing the answers kept for sites' permission requests, where each
// can be changed or forgotten. Changes are written at once, and the next request or permission
// query of an open page sees them. UI thread.
#pragma once

#include <string>

namespace pravela::shell::gtk {

// Shows the window, or brings it forward when it is already open.
void show_site_settings_window(const std::string& identifier);

}  // namespace pravela::shell::gtk
