// Menus and the tray icon.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/shell/geometry.hpp"

namespace pravela::shell {

class App;

enum class MenuItemState { Enabled, Disabled };

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  // A check item, ticked or not; nullopt: a plain item.
  std::optional<bool> checked;
};

struct Menu {
  std::vector<MenuItem> items;
};

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Pressed, Released };

struct TrayIconEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;  // clicks and double clicks
  ButtonState state = ButtonState::Released;
  PhysicalPosition position;
};

// Both handlers run on the UI thread.
using MenuEventHandler = std::function<void(App& app, std::string_view item_id)>;
using TrayEventHandler = std::function<void(App& app, const TrayIconEvent& event)>;

struct TraySpec {
  std::string id;
  std::string tooltip;
  // The icon at every size it has; the system picks one for its scale. Empty: no image.
  std::vector<RgbaImage> images;
  Menu menu;
  bool menu_on_left_click = true;
  MenuEventHandler on_menu_event;
  TrayEventHandler on_icon_event;
};

}  // namespace pravela::shell
