// The engine's spell checker, on for every page, with only the dictionaries it needs: loading
// one takes the UI thread for a moment and keeps megabytes for the rest of the run, so nothing
// is loaded until a page first focuses a field the user can type in, and then only Brazilian
// Portuguese and the languages of the user's locale and the panel (lib/shell's
// spelling_dictionaries).
#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

struct WindowEntry;

// A principal window's pages report their first focused field, from the shell's own script
// world (the page cannot fake the address it reports). Wiring, from the view's signal
// connection and its disconnection.
void watch_editable_focus(WindowEntry& entry);
void forget_editable_focus(WindowEntry& entry);

}  // namespace pravela::shell::gtk
