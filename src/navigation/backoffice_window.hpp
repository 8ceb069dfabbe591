// The backoffice window and the two tasks that move an address between it and the main window.
// The tasks run on a worker, started by the routing hooks; every window operation they issue is
// carried out on the UI thread, and none of their failures is reported.
#pragma once

#include "config/site_addresses.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/url/url.hpp"

namespace pravela::navigation {

inline constexpr shell::LogicalSize kBackofficeWindowSize{1280, 800};
inline constexpr shell::LogicalSize kBackofficeWindowMinimumSize{960, 600};
inline constexpr std::string_view kBackofficeWindowTitle = "Backoffice Pravela";

// Shows the address in the backoffice window (built hidden on first use), which then takes the
// main window's place. The backoffice root leaves an existing window on the page it shows.
void open_in_backoffice(shell::App& app, const url::Url& target,
                        const config::SiteAddresses& sites);

// Shows the address in the main window, which takes the backoffice window's place. The panel
// URL itself brings the main window back on whatever page it shows, without a reload.
void open_in_main(shell::App& app, const url::Url& target, const url::Url& panel_url);

}  // namespace pravela::navigation
