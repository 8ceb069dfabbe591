// A window's full screen as Win32 programs make it: the frame taken off and the window laid over
// its monitor, with the style and placement it had kept to come back to. The user's keys (F11,
// Escape) decide through the shared key table; a page element's full screen (a video's) takes
// the window along and gives it back as it found it.
#pragma once

#include <windows.h>

#include "pravela/shell/rules/window/user_actions.hpp"

namespace pravela::shell::windows {

struct WindowEntry;

// UI thread. Entering a window that is hidden makes it come up in full screen; leaving gives back
// the frame, place, size and maximized state it had.
void enter_full_screen(WindowEntry& entry);
void leave_full_screen(WindowEntry& entry);

// The key table's state of the window.
FullScreenState full_screen_state(const WindowEntry& entry);

// A key pressed in the window or its view (virtual-key code, modifiers held now): carries out a
// full-screen action of the key table and answers whether there was one.
bool act_on_full_screen_key(WindowEntry& entry, UINT virtual_key);

// The view's ContainsFullScreenElement changed.
void element_full_screen_changed(WindowEntry& entry, bool contains);

// The key table's key for a virtual-key code (Key::Other for the rest), and the modifiers held.
Key key_of_virtual_key(UINT virtual_key);
Modifiers modifiers_held();

}  // namespace pravela::shell::windows
