// The engine's spell checker, on for every page, with the program's languages.
#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

// Before the first view. A language whose dictionary is not installed is left out by the
// engine; with none installed, nothing is marked.
void enable_spell_checking(WebKitWebContext* context);

}  // namespace pravela::shell::gtk
