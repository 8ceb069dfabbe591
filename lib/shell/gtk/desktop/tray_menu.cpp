/*
 * Builds a flat dbusmenu tree from the program's menu and passes activations back by item id. Each
 * entry becomes a child of one root, with its id attached to the menu item itself; activated() and
 * set_checked() both rely on that id, so no separate table has to be kept in step. The tree is
 * filled before it is given to the server.
 */
#include "desktop/tray_menu.hpp"

#include <set>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr const char* kItemIdKey = "pravela-item-id";

void set_tick(DbusmenuMenuitem* item, bool checked) {
  dbusmenu_menuitem_property_set_int(
      item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
      checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

}  // namespace

// "save_as" becomes "save__as", which the host draws with one underscore.
std::string dbusmenu_label(std::string_view text) {
  std::string label;
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

TrayMenu::TrayMenu(const std::string& object_path, const Menu& menu,
                   std::function<void(const std::string& id)> on_activated)
    : on_activated_(std::move(on_activated)),
      server_(adopt_object(dbusmenu_server_new(object_path.c_str()))),
      root_(adopt_object(dbusmenu_menuitem_new())) {
  for (const MenuItem& entry : menu.items) {
    DbusmenuMenuitem* item = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL,
                                   dbusmenu_label(entry.text).c_str());
    dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
    dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
    // Presence and value differ here: no value makes a plain item, while false makes a check item
    // that starts unticked.
    if (entry.checked) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                     DBUSMENU_MENUITEM_TOGGLE_CHECK);
      set_tick(item, *entry.checked);
    }
    // The item owns this copy of the id and frees it with g_free when it is finalized.
    g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), g_free);
    g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(activated), this);
    dbusmenu_menuitem_child_append(root_.get(), item);  // the root takes its own reference
    g_object_unref(item);
  }
  dbusmenu_server_set_root(server_.get(), root_.get());
}

TrayMenu::~TrayMenu() {
  // The items may outlive this object in a pending D-Bus dispatch: cut them off first.
  GList* children = dbusmenu_menuitem_get_children(root_.get());
  // The list belongs to the root item, so it is walked but not freed.
  for (GList* child = children; child != nullptr; child = child->next) {
    g_signal_handlers_disconnect_by_data(child->data, this);
  }
}

// Searches the children in menu order and stops at the first with this id, so of two items sharing
// an id only the earlier can be changed.
Status TrayMenu::set_checked(std::string_view id, bool checked) {
  GList* children = dbusmenu_menuitem_get_children(root_.get());
  for (GList* child = children; child != nullptr; child = child->next) {
    auto* item = DBUSMENU_MENUITEM(child->data);
    const auto* item_id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
    if (item_id == nullptr || id != item_id) continue;
    const gchar* type = dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE);
    // Only items built with a checked value carry the check type; a plain one is refused rather
    // than given a toggle state.
    if (type == nullptr || std::string_view(type) != DBUSMENU_MENUITEM_TOGGLE_CHECK) {
      return fail("menu item \"" + std::string(id) + "\" is not a check item");
    }
    set_tick(item, checked);
    return {};
  }
  return fail("no menu item \"" + std::string(id) + "\"");
}

void TrayMenu::activated(DbusmenuMenuitem* item, guint, gpointer data) noexcept {
  auto* self = static_cast<TrayMenu*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  if (id == nullptr || !self->on_activated_) return;
  guarded([&] { self->on_activated_(id); });
}

}  // namespace pravela::shell::gtk
