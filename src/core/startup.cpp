#include "core/startup.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "bridge/desktop_commands.hpp"
#include "bridge/notification_limiter.hpp"
#include "core/setup.hpp"
#include "core/window_events.hpp"
#include "navigation/hidden_pages.hpp"
#include "navigation/window_switching.hpp"
#include "pravela/config/config.hpp"
#include "pravela/config/permission_table.hpp"
#include "pravela_resources.hpp"
#include "texts/product_texts.hpp"

namespace pravela::core {
namespace {

// The application icon at every size it is drawn at: at scale 2 a 32-pixel slot shows the 64,
// and a dock asks for 128 or 256.
inline constexpr std::array<std::string_view, 7> kApplicationIconResources = {
    "icons/app-16.png", "icons/app-24.png",  "icons/app-32.png",  "icons/app-48.png",
    "icons/app-64.png", "icons/128x128.png", "icons/app-256.png",
};

shell::WindowPlacementComponent placement_component() {
  shell::WindowPlacementComponent placement;
  placement.file_name = std::string(config::kWindowStateFile);
  // The main window always starts visible, whatever it was at exit.
  placement.remembered.visible = false;
  placement.tracks = [](std::string_view label) { return label == config::kMainWindowLabel; };
  return placement;
}

void on_second_launch(shell::App& app, const std::vector<std::string>&, const std::string&) {
  // The command line's deep link, if any, reaches the deep-link component on its own.
  navigation::show_application(app);
}

}  // namespace

void assemble(shell::AppBuilder& builder) {
  // The shell initializes the facilities in this order: the single-instance guard must act
  // before anything else is touched.
  builder.install(shell::SingleInstanceGuard{on_second_launch});
  builder.install(shell::DeepLinkComponent{});
  builder.install(placement_component());
  builder.install(shell::OpenerFacility{});
  builder.install(shell::NotificationFacility{});

  builder.state().manage(std::make_shared<navigation::HiddenPages>());
  // One limit for every notification a page asks for in this run.
  builder.state().manage(std::make_shared<bridge::NotificationLimiter>());

  builder.set_command_handler(bridge::run_desktop_command);
  builder.set_ui_thread_commands(bridge::DesktopCommands::ui_thread_names());
  builder.set_setup(setup);
  builder.set_window_listener(on_window_event);
}

shell::ShellConfig shell_config() {
  shell::ShellConfig shell_config;
  shell_config.identifier = std::string(config::kIdentifier);
  shell_config.product_name = std::string(config::kProductName);
  for (std::string_view scheme : config::kDeepLinkSchemes) {
    shell_config.deep_link_schemes.emplace_back(scheme);
  }
  for (std::string_view name : kApplicationIconResources) {
    if (auto icon = resources::find(name)) shell_config.window_icon_pngs.push_back(*icon);
  }
  shell_config.texts = &texts::product_texts();
  return shell_config;
}

int run_application(shell::AppBuilder& builder, std::ostream& errors) {
  assemble(builder);
  shell::Result<std::unique_ptr<shell::Runner>> runner =
      builder.build(shell_config(), config::permission_table());
  if (!runner) {
    errors << kStartFailedMessage << ": " << runner.error().text << std::endl;
    return 1;
  }
  return (*runner)->run();
}

}  // namespace pravela::core
