// The tray icon: a StatusNotifierItem on the session bus, with its menu over dbusmenu. It
// registers with the StatusNotifierWatcher when it is built and again whenever a watcher
// appears, so a tray host started later still shows it; without a watcher nothing is shown.
#pragma once

#include <memory>
#include <string>

#include <gio/gio.h>

#include "common/gobject_ptr.hpp"
#include "desktop/tray_menu.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/tray.hpp"

namespace pravela::shell::gtk {

class StatusNotifierItem {
 public:
  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kMenuPath = "/MenuBar";

  // UI thread. Fails when the item cannot be exported (no session bus, export error).
  static Result<std::unique_ptr<StatusNotifierItem>> build(GDBusConnection* connection,
                                                           TraySpec spec, App& app);
  // Removes the icon: the item and its menu leave the bus.
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // The bus name the item is known by (org.kde.StatusNotifierItem-<pid>-<n>).
  const std::string& bus_name() const { return bus_name_; }

  TrayMenu& menu() { return *menu_; }

 private:
  StatusNotifierItem(GDBusConnection* connection, TraySpec spec, App& app);
  Status export_item();
  void register_with_watcher();
  void deliver_click(MouseButton button, GVariant* parameters);
  GVariant* property(const gchar* name) const;

  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) noexcept;
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer self) noexcept;

  GObjectPtr<GDBusConnection> connection_;
  TraySpec spec_;
  App& app_;
  std::string bus_name_;
  std::unique_ptr<TrayMenu> menu_;
  guint registration_ = 0;
  guint name_owner_ = 0;
  guint watcher_watch_ = 0;
  bool name_acquired_ = false;
  bool watcher_present_ = false;
};

}  // namespace pravela::shell::gtk
