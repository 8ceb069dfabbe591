// Downloads from the main and backoffice windows: every one goes ahead to the shell's safe
// destination, and the user hears about each one that completed.
#pragma once

#include <string_view>

#include "pravela/shell/app.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::navigation {

inline constexpr std::string_view kDownloadDoneTitle = "Download concluído";
inline constexpr std::string_view kDownloadDoneBody = "O arquivo está na pasta Downloads.";

// Allows every request without touching the destination the shell chose (the Downloads folder,
// a name that overwrites nothing); on a successful end, one notification that names no file.
shell::DownloadHook download_hook(shell::App& app);

}  // namespace pravela::navigation
