/*
 * Fills in the description of a popup window from what the page asked for and from fixed values,
 * then has the app build it. The build's result goes back unchanged, so a failed build is left to
 * the caller.
 */
#include "navigation/popup_windows.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "navigation/page_title.hpp"
#include "pravela/config/config.hpp"
#include "pravela/shell/rules/page/blank_page.hpp"

namespace pravela::navigation {
namespace {

std::atomic<std::uint64_t> popup_counter{0};

}  // namespace

shell::Result<std::shared_ptr<shell::Window>> open_popup(shell::App& app,
                                                         const shell::NewWindowFeatures& features,
                                                         shell::NewWindowHook on_new_window) {
  // The atomic add gives popups requested at the same moment different numbers. It returns the
  // value from before the add, so the first label ends in 0.
  const std::uint64_t number = popup_counter.fetch_add(1);
  shell::WindowSpec spec;
  spec.label = std::string(config::kPopupLabelPrefix) + std::to_string(number);
  spec.initial_url = shell::blank_page();
  spec.inner_size = features.inner_size;
  spec.position = features.position;
  spec.environment = features.environment;
  spec.title = std::string(config::kProductName);
  spec.on_title = follow_page_title;
  spec.on_new_window = std::move(on_new_window);
  // Files dropped on a popup's page are the page's, as in the principal windows.
  spec.shell_handles_dropped_files = false;
  return app.build_window(std::move(spec));
}

}  // namespace pravela::navigation
