// The tray menu, exported over com.canonical.dbusmenu (libdbusmenu-glib) for the tray host to
// draw when the user asks for it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <libdbusmenu-glib/server.h>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/tray.hpp"

namespace pravela::shell::gtk {

// A menu item's text with its underscores doubled: dbusmenu reads a single one as a mnemonic.
std::string dbusmenu_label(std::string_view text);

// The checks create_menu_item and create_menu make.

class TrayMenu {
 public:
  // UI thread. The activation callback gets the item's id, on the UI thread.
  TrayMenu(const std::string& object_path, const Menu& menu,
           std::function<void(const std::string& id)> on_activated);
  ~TrayMenu();
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // UI thread: ticks or clears a check item; the host redraws it.
  Status set_checked(std::string_view id, bool checked);

 private:
  static void activated(DbusmenuMenuitem* item, guint timestamp, gpointer self) noexcept;

  std::function<void(const std::string& id)> on_activated_;
  GObjectPtr<DbusmenuServer> server_;
  GObjectPtr<DbusmenuMenuitem> root_;
};

}  // namespace pravela::shell::gtk
