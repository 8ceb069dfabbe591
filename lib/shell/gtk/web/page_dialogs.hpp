// The page's alert, confirm, prompt and leave-page dialogs, shown by the program (see
// pravela/shell/rules/page/page_dialog.hpp) without blocking the loop, so that quitting can close them.
#pragma once

namespace pravela::shell::gtk {

struct WindowEntry;

void connect_page_dialogs(WindowEntry& entry);

}  // namespace pravela::shell::gtk
