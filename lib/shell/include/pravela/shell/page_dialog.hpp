// A page's own dialogs (alert, confirm, prompt, the leave-page question) as the program shows
// them: titled with the window's own title, never with the page's address, and with the
// program's Portuguese buttons.
#pragma once

#include <string>
#include <string_view>

namespace pravela::shell {

enum class PageDialogKind { Alert, Confirm, Prompt, LeavePage };

struct PageDialogText {
  std::string title;
  std::string message;       // the page's text, except for the leave-page question
  std::string accept_label;  // OK, or leave the page
  std::string cancel_label;  // empty: no such button (an alert)
};

PageDialogText page_dialog_text(PageDialogKind kind, std::string_view window_title,
                                std::string_view page_message);

}  // namespace pravela::shell
