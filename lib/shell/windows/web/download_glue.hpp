// Downloads on WebView2: the shell always chooses where a file goes. The web view proposes a path
// in the Downloads folder; the shell takes only the name from it (made safe by the shared
// rules), asks the window's hook, and reserves the final name by creating it, so that the
// finished file can only ever land on a file the shell made for it, never on one the user has.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pravela/shell/window.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

struct StartedDownload {
  url::Url source;
  std::wstring path;  // reserved: an empty file the shell made
};

// DownloadStarting: sets the result path and hides the web view's own download list, or cancels
// the download (a hook that refuses it, or no free name). The hook may be empty (popups): the same
// safe destination, no events.
std::optional<StartedDownload> start_download(ICoreWebView2DownloadStartingEventArgs* args,
                                              const DownloadHook& hook,
                                              const std::wstring& downloads_folder);

// The download's end, told once: success with the file's path, or failure (the reserved file is
// removed when the web view left it empty).
void finish_download(const StartedDownload& started, COREWEBVIEW2_DOWNLOAD_STATE state,
                     const DownloadHook& hook);

}  // namespace pravela::shell::windows
