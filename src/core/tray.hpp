// The tray icon and its menu: the user's way back to a hidden window, and the only way out.
#pragma once

#include <string_view>

#include "pravela/shell/app.hpp"
#include "pravela/shell/tray.hpp"

namespace pravela::core {

inline constexpr std::string_view kTrayId = "pravela";
inline constexpr std::string_view kOpenItemId = "open";
inline constexpr std::string_view kSiteSettingsItemId = "site-settings";
inline constexpr std::string_view kQuitItemId = "quit";
inline constexpr std::string_view kLoginItemId = "login";
inline constexpr std::string_view kOpenItemText = "Abrir a Pravela";
inline constexpr std::string_view kSiteSettingsItemText = "Permissões dos sites…";
inline constexpr std::string_view kLoginItemText = "Iniciar com o sistema";
// What the user is told when the system refuses the change; the tick keeps showing the truth.
inline constexpr std::string_view kLoginChangeFailedText =
    "Não foi possível mudar o início com o sistema.";
inline constexpr std::string_view kQuitItemText = "Sair";
inline constexpr std::string_view kTrayFallbackImage = "icons/tray.png";

// Builds the menu and the icon; any failure to build them, or to decode the fallback image, is
// an error. An image the system cannot use is the shell's to drop.
shell::Status build_tray(shell::App& app);

// "open" brings the application forward, "site-settings" shows the window of the answers kept
// for sites, "login" switches starting with the session, "quit" exits with 0, any other id does
// nothing.
void on_tray_menu_event(shell::App& app, std::string_view item_id);

// Only a release of the left button acts; the menu on a right click is the shell's.
void on_tray_icon_event(shell::App& app, const shell::TrayIconEvent& event);

}  // namespace pravela::core
