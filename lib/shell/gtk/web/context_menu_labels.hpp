// The context menu's kept items relabelled with the program's own Portuguese text (lib/shell's
// menu_action_label): the engine lets a stock action carry a label of the program's choosing,
// and the item made that way keeps the action, its enabled state and its tick.
#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

// Relabels every item of the menu (and of its submenus) whose action the program names.
void label_in_portuguese(WebKitContextMenu* menu);

}  // namespace pravela::shell::gtk
