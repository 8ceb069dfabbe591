// The engine's spell checker, on for every page, with the program's languages.
#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

// Every finished load tells the checker; the first one starts it a little later (see
// kSpellingStartDelay). A language whose dictionary is not installed is left out by the
// engine; with none installed, nothing is marked.
void spell_checking_note_load_finished(WebKitWebContext* context);

}  // namespace pravela::shell::gtk
