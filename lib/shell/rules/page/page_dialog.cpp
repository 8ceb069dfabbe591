#include "pravela/shell/rules/page/page_dialog.hpp"

#include "pravela/shell/texts.hpp"

namespace pravela::shell {
namespace {

// As browsers word it, so the user reads who speaks before what is said.
std::string title_for(std::string_view window_title, const DialogAsker& asker) {
  if (asker.own_page) return std::string(window_title);
  if (asker.site.empty()) return std::string(text(Text::DialogSomePageSays));
  return filled(Text::DialogSiteSays, {asker.site});
}

}  // namespace

PageDialogText page_dialog_text(PageDialogKind kind, std::string_view window_title,
                                const DialogAsker& asker, std::string_view page_message) {
  PageDialogText text{.title = title_for(window_title, asker),
                      .message = std::string(page_message),
                      .accept_label = std::string(shell::text(Text::DialogAccept)),
                      .cancel_label = std::string(shell::text(Text::DialogCancel))};
  switch (kind) {
    case PageDialogKind::Alert:
      text.cancel_label.clear();
      break;
    case PageDialogKind::Confirm:
    case PageDialogKind::Prompt:
      break;
    case PageDialogKind::LeavePage:
      // Engines ignore the page's own text here, so a page cannot word the question.
      text.message = shell::text(Text::LeavePageQuestion);
      text.accept_label = shell::text(Text::LeavePageAccept);
      text.cancel_label = shell::text(Text::LeavePageStay);
      break;
  }
  return text;
}

}  // namespace pravela::shell
