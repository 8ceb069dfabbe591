#include "core/main_window.hpp"

#include <memory>
#include <utility>

#include "navigation/download_hook.hpp"
#include "navigation/routing_hooks.hpp"
#include "navigation/titlebar_script.hpp"
#include "navigation/window_switching.hpp"
#include "pravela/config/config.hpp"

namespace pravela::core {

shell::Status build_main_window(shell::App& app, const url::Url& initial, std::string bridge_script,
                                const config::SiteAddresses& sites, FirstShow first_show) {
  shell::Result<std::string> titlebar_script =
      navigation::prepare_titlebar_script(sites.panel_origin);
  if (!titlebar_script) return shell::failure_of(titlebar_script);

  shell::WindowSpec spec;
  spec.label = std::string(config::kMainWindowLabel);
  spec.initial_url = initial;
  // A page the panel led to that cannot be opened offers the way back to it.
  spec.home = sites.panel_url;
  // The product name for the window's whole life: the main window has no title hook.
  spec.title = std::string(config::kProductName);
  spec.inner_size = kMainWindowSize;
  spec.min_inner_size = kMainWindowMinimumSize;
  spec.visible = first_show == FirstShow::OnScreen;
  // Files dragged onto the panel belong to the page's own drop handling.
  spec.shell_handles_dropped_files = false;
  // Both run after the shell's own scripts, so the command channel is there when they start.
  spec.document_start_scripts.push_back(std::move(bridge_script));
  spec.document_start_scripts.push_back(std::move(*titlebar_script));
  spec.on_navigation =
      navigation::navigation_hook(app, navigation::LinkRules::MainNavigation, sites);
  spec.on_new_window =
      navigation::new_window_hook(app, navigation::LinkRules::MainNewWindow, sites);
  spec.on_download = navigation::download_hook(app);

  shell::Result<std::shared_ptr<shell::Window>> built = app.build_window(std::move(spec));
  if (!built) return shell::failure_of(built);
  // Every way back to the window (tray, second launch, deep link) shows the page again.
  if (first_show == FirstShow::BehindTheTray) navigation::mark_webview_shown(app, **built, false);
  return {};
}

}  // namespace pravela::core
