#include "navigation/backoffice_window.hpp"

#include <memory>
#include <string>
#include <utility>

#include "navigation/download_hook.hpp"
#include "navigation/page_title.hpp"
#include "navigation/routing_hooks.hpp"
#include "navigation/show_in_main.hpp"
#include "navigation/titlebar_script.hpp"
#include "navigation/window_switching.hpp"
#include "pravela/config/config.hpp"

namespace pravela::navigation {
namespace {

shell::Result<std::shared_ptr<shell::Window>> build_backoffice_window(
    shell::App& app, const url::Url& target, const config::SiteAddresses& sites) {
  shell::Result<std::string> titlebar_script = prepare_titlebar_script(sites.backoffice_origin);
  if (!titlebar_script) return shell::failure_of(titlebar_script);

  shell::WindowSpec spec;
  spec.label = std::string(config::kBackofficeWindowLabel);
  spec.initial_url = target;
  spec.title = std::string(kBackofficeWindowTitle);
  spec.inner_size = kBackofficeWindowSize;
  spec.min_inner_size = kBackofficeWindowMinimumSize;
  // Shown by the hand-over, in the main window's place: never first somewhere else.
  spec.visible = false;
  spec.shell_handles_dropped_files = false;
  // Never the bridge script: the backoffice pages get no desktop interfaces.
  spec.document_start_scripts.push_back(std::move(*titlebar_script));
  spec.on_navigation = navigation_hook(app, LinkRules::BackofficeNavigation, sites);
  spec.on_new_window = new_window_hook(app, LinkRules::BackofficeNewWindow, sites);
  spec.on_download = download_hook(app);
  spec.on_title = follow_page_title;
  return app.build_window(std::move(spec));
}

}  // namespace

void open_in_backoffice(shell::App& app, const url::Url& target,
                        const config::SiteAddresses& sites) {
  std::shared_ptr<shell::Window> backoffice = app.find_window(config::kBackofficeWindowLabel);
  if (backoffice) {
    // The bare site address is how pages say "the backoffice": the window keeps the deeper page
    // the user was on. Compared as written, byte for byte.
    if (target.href() != sites.backoffice_url.href()) shell::ignore(backoffice->navigate(target));
  } else {
    shell::Result<std::shared_ptr<shell::Window>> built =
        build_backoffice_window(app, target, sites);
    if (!built) return;  // the user stays where they were
    backoffice = std::move(*built);
  }
  if (std::shared_ptr<shell::Window> main = app.find_window(config::kMainWindowLabel)) {
    hand_over(app, *backoffice, *main);
  } else {
    bring_to_front(app, *backoffice);
  }
}

void open_in_main(shell::App& app, const url::Url& target, const url::Url& panel_url) {
  if (target.href() == panel_url.href()) {
    show_main_window(app);
    return;
  }
  show_in_main(app, target);
}

}  // namespace pravela::navigation
