// Downloads: the shell always chooses where a file goes. WebKit left to itself saves into $HOME
// without a user-dirs configuration, fails when the Downloads folder is missing, and on a name
// clash fails and deletes the user's existing file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell::gtk {

// The user's Downloads folder (XDG), else ~/Downloads; not created here.
std::string downloads_folder();

// A file name that is safe to create inside a folder: no path separators, not "." or "..",
// not empty ("download"), short enough that the name with any suffix a download adds (WebKit's
// temporary ones, a clash's " (n)") fits 255 bytes: cut on a character boundary, the extension
// kept and cut too when it alone is very long.
std::string safe_file_name(std::string_view suggested);

// The n-th alternative of a name on a clash: "name (n).ext"; the extension of "a.tar.gz" is
// ".tar.gz" and a leading dot is no extension (".profile" -> ".profile (1)").
std::string numbered_name(std::string_view name, unsigned n);

// Takes a download over: the bytes go to a private folder beside the destination and the
// finished file is moved to a free name (download_folder.hpp); the hook's request and end events;
// the success rule (finished, never failed, every announced byte received, moved into place). The
// hook may be empty (popups): the same safe destination, no events.
void watch_download(WebKitDownload* download, DownloadHook hook);

}  // namespace pravela::shell::gtk
