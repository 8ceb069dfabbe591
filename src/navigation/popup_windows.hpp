// Popup windows: a new-window request that stays in the application gets a window of its own,
// built inside the new-window hook so the requesting page keeps its handle on it.
#pragma once

#include <memory>

#include "pravela/shell/app.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::navigation {

// Builds popup-N, N taken from one process-wide counter: a number is spent even when the build
// fails, so no label is ever used twice in a run. The window starts on about:blank, where the
// shell then loads the requested address, with the requested geometry and the requesting view's
// environment; titled with the product name until the page has a title of its own. Its pages'
// requests for new windows go to `on_new_window`: a popup never serves them by the shell's
// default, which would put any address a page names into a window of the application.
shell::Result<std::shared_ptr<shell::Window>> open_popup(shell::App& app,
                                                         const shell::NewWindowFeatures& features,
                                                         shell::NewWindowHook on_new_window);

}  // namespace pravela::navigation
