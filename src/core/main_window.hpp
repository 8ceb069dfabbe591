// The main window: the panel, built once by the setup hook and never destroyed while the
// process runs (closing it hides it).
#pragma once

#include <string>

#include "config/site_addresses.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/url/url.hpp"

namespace pravela::core {

inline constexpr shell::LogicalSize kMainWindowSize{1280, 800};
inline constexpr shell::LogicalSize kMainWindowMinimumSize{960, 600};

// Builds the window labelled main at `initial`, visible, with the bridge script (already
// filled in) and then the title-bar script. The handle is not kept: later uses find the
// window by its label.
shell::Status build_main_window(shell::App& app, const url::Url& initial, std::string bridge_script,
                                const config::SiteAddresses& sites);

}  // namespace pravela::core
