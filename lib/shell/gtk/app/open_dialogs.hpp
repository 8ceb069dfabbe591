// Quitting closes whatever dialog is open (a page's alert, the print dialog, a file chooser, a
// permission question): a dialog run in a loop of its own would otherwise hold the exit until
// the user closed it.
#pragma once

namespace pravela::shell::gtk {

// UI thread. Answers every open dialog as closed by the user.
void close_open_dialogs();

}  // namespace pravela::shell::gtk
