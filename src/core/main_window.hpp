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

// How the window first shows itself: on screen, or (started with the user's session) behind the
// tray with its page loaded and hidden, so that the badge and notifications work until the user
// asks for the window.
enum class FirstShow { OnScreen, BehindTheTray };

// Builds the window labelled main at `initial`, with the bridge script (already filled in) and
// then the title-bar script. The handle is not kept: later uses find the window by its label.
shell::Status build_main_window(shell::App& app, const url::Url& initial, std::string bridge_script,
                                const config::SiteAddresses& sites, FirstShow first_show);

}  // namespace pravela::core
