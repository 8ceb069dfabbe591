/*
 * Builds the tray icon with its menu and answers the events of both. build_tray makes the items,
 * the menu and the image first and hands them to the shell last, so an earlier failure returns
 * before an icon is asked for. Menu choices come back by item id, and the login tick is read from
 * the system each time instead of being remembered here.
 */
#include "core/tray.hpp"

#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "navigation/window_switching.hpp"
#include "pravela/config/config.hpp"
#include "pravela_resources.hpp"

namespace pravela::core {
namespace {

shell::Result<std::vector<shell::RgbaImage>> tray_images(shell::App& app) {
  std::vector<shell::RgbaImage> icons = app.default_window_icons();
  // The embedded image is used only when this list is empty, so a successful result always holds
  // at least one image.
  if (!icons.empty()) return icons;
  // Decoded only now: most desktops hand the shell an application icon.
  std::optional<std::span<const unsigned char>> png = resources::find(kTrayFallbackImage);
  if (!png) return shell::fail("missing embedded resource " + std::string(kTrayFallbackImage));
  shell::Result<shell::RgbaImage> image = app.decode_png(*png);
  if (!image) return shell::failure_of(image);
  icons.push_back(std::move(*image));
  return icons;
}

// The tick shows what the system has, whatever was asked: an entry the system cannot tell about
// counts as none.
bool login_entry_on(shell::App& app) {
  shell::Result<bool> on = app.starts_at_login();
  return on && *on;
}

void switch_start_at_login(shell::App& app) {
  // Asks for the opposite of what the system has now, not of what the tick shows. If the entry was
  // removed elsewhere while the tick is still on, a click asks for true and puts it back. A state
  // that cannot be read counts as off, so the click asks for on.
  shell::Status changed = app.set_starts_at_login(!login_entry_on(app));
  if (!changed) {
    shell::ignore(app.show_notification(config::kProductName, kLoginChangeFailedText));
  }
  // Read again instead of assumed: when turning on is refused, the system still says off and the
  // tick goes back to off.
  shell::ignore(app.set_menu_item_checked(kLoginItemId, login_entry_on(app)));
}

}  // namespace

shell::Status build_tray(shell::App& app) {
  shell::Result<shell::MenuItem> open = app.create_menu_item(
      std::string(kOpenItemId), std::string(kOpenItemText), shell::MenuItemState::Enabled);
  if (!open) return shell::failure_of(open);
  shell::Result<shell::MenuItem> site_settings =
      app.create_menu_item(std::string(kSiteSettingsItemId), std::string(kSiteSettingsItemText),
                           shell::MenuItemState::Enabled);
  if (!site_settings) return shell::failure_of(site_settings);
  shell::Result<shell::MenuItem> login = app.create_menu_item(
      std::string(kLoginItemId), std::string(kLoginItemText), shell::MenuItemState::Enabled);
  if (!login) return shell::failure_of(login);
  // Set before the item is moved into the menu below; later changes go through the item's id.
  login->checked = login_entry_on(app);
  shell::Result<shell::MenuItem> quit = app.create_menu_item(
      std::string(kQuitItemId), std::string(kQuitItemText), shell::MenuItemState::Enabled);
  if (!quit) return shell::failure_of(quit);
  shell::Result<shell::Menu> menu = app.create_menu(
      {std::move(*open), std::move(*site_settings), std::move(*login), std::move(*quit)});
  if (!menu) return shell::failure_of(menu);

  shell::TraySpec spec;
  spec.id = std::string(kTrayId);
  spec.tooltip = std::string(config::kProductName);
  spec.menu = std::move(*menu);
  spec.on_menu_event = on_tray_menu_event;

  shell::Result<std::vector<shell::RgbaImage>> images = tray_images(app);
  if (!images) return shell::failure_of(images);
  spec.images = std::move(*images);

  // A left click is left to on_tray_icon_event, which brings the application forward instead of
  // opening the menu.
  spec.menu_on_left_click = false;
  spec.on_icon_event = on_tray_icon_event;
  return app.build_tray(std::move(spec));
}

void on_tray_menu_event(shell::App& app, std::string_view item_id) {
  if (item_id == kOpenItemId) {
    navigation::show_application(app);
  } else if (item_id == kSiteSettingsItemId) {
    if (shell::Status shown = app.show_site_settings(); !shown) {
      std::cerr << "Cannot show the site permissions: " << shown.error().text << std::endl;
    }
  } else if (item_id == kLoginItemId) {
    switch_start_at_login(app);
  } else if (item_id == kQuitItemId) {
    app.exit(0);
  }
}

void on_tray_icon_event(shell::App& app, const shell::TrayIconEvent& event) {
  // The press of the same click fails the state test, so one click acts once, on release.
  bool left_release = event.kind == shell::TrayEventKind::Click &&
                      event.button == shell::MouseButton::Left &&
                      event.state == shell::ButtonState::Released;
  if (left_release) navigation::show_application(app);
}

}  // namespace pravela::core
