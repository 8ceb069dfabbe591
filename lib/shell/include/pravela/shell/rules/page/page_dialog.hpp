// A page's own dialogs (alert, confirm, prompt, the leave-page question) as the program shows
// them: the program's own pages speak under the window's own title, never with the page's
// address; any other page is named by its site. The buttons are the program's Portuguese ones.
#pragma once

#include <string>
#include <string_view>

namespace pravela::shell {

enum class PageDialogKind { Alert, Confirm, Prompt, LeavePage };

// The top-level page whose dialog it is. A page the panel linked to in the main window, or a
// popup's page (whose window title follows the page), is not the program's: titled with the
// window's title, its "sua sessão expirou, digite a senha" would read as the program's own.
struct DialogAsker {
  bool own_page = false;  // a page the permission table trusts in a principal window
  std::string site;       // the page's host (and port); empty for one with none (about:blank)
};

struct PageDialogText {
  std::string title;
  std::string message;       // the page's text, except for the leave-page question
  std::string accept_label;  // OK, or leave the page
  std::string cancel_label;  // empty: no such button (an alert)
};

PageDialogText page_dialog_text(PageDialogKind kind, std::string_view window_title,
                                const DialogAsker& asker, std::string_view page_message);

}  // namespace pravela::shell
