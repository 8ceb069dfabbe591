/*
 * Builds menu items and menus, or fails with a message that names the broken rule: an item needs
 * an id and UTF-8 text, and ids are unique within a menu.
 */
#include "pravela/shell/rules/desktop/tray_menu.hpp"

#include <set>
#include <utility>

#include "pravela/shell/plumbing/utf8.hpp"

namespace pravela::shell {

Result<MenuItem> menu_item(std::string id, std::string text, MenuItemState state) {
  if (id.empty()) return fail("a menu item needs an id");
  if (!is_utf8(text)) return fail("the text of menu item \"" + id + "\" is not UTF-8");
  return MenuItem{std::move(id), std::move(text), state == MenuItemState::Enabled, std::nullopt};
}

Result<Menu> menu_of(std::vector<MenuItem> items) {
  std::set<std::string, std::less<>> ids;
  for (const MenuItem& item : items) {
    if (item.id.empty()) return fail("a menu item needs an id");
    if (!is_utf8(item.text)) return fail("the text of menu item \"" + item.id + "\" is not UTF-8");
    // The insertion reports false for an id already in the set, so the second item with that id
    // fails the whole menu.
    if (!ids.insert(item.id).second) return fail("two menu items have the id \"" + item.id + "\"");
  }
  return Menu{std::move(items)};
}

}  // namespace pravela::shell
