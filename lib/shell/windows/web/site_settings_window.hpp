// The program's own window listing the answers kept for sites' permission requests, where each
// can be changed or forgotten. Changes are written at once through the program's one
// SitePermissionFile, so the next request or permission query of an open page sees them. One
// window at a time. UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {

// Shows the window, or brings it forward (with answers given since) when it is already open.
Status show_site_settings_window(const std::string& identifier);

// The message loop's turn for the window's keyboard (Tab, Enter, Esc, arrows): true when the
// message was the window's and is handled.
bool route_site_settings_keys(MSG& message);

}  // namespace pravela::shell::windows
