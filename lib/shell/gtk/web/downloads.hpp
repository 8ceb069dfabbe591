// Downloads: the shell always chooses where a file goes. WebKit left to itself saves into $HOME
// without a user-dirs configuration, fails when the Downloads folder is missing, and on a name
// clash fails and deletes the user's existing file.
#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell::gtk {

// The user's Downloads folder (XDG), else ~/Downloads; not created here. The names and places
// inside it are the shell's rules (pravela/shell/rules/desktop/download_names.hpp).
std::string downloads_folder();

// Takes a download over: the bytes go to a private folder beside the destination and the
// finished file is moved to a free name (download_folder.hpp); the hook's request and end events;
// the success rule (finished, never failed, every announced byte received, moved into place). The
// hook may be empty (popups): the same safe destination, no events.
void watch_download(WebKitDownload* download, DownloadHook hook);

}  // namespace pravela::shell::gtk
