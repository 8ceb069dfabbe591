// The tray menu as a program builds it, checked the same way by every shell before any of it
// reaches the desktop: each item has an id of its own and UTF-8 text.
#pragma once

#include <string>
#include <vector>

#include "pravela/shell/error.hpp"
#include "pravela/shell/tray.hpp"

namespace pravela::shell {

// A plain item (not a check item).
Result<MenuItem> menu_item(std::string id, std::string text, MenuItemState state);
Result<Menu> menu_of(std::vector<MenuItem> items);

}  // namespace pravela::shell
