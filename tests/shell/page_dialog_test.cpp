// A page's dialog names who speaks: the window for the program's own pages, the site otherwise.
#include <gtest/gtest.h>

#include "pravela/shell/rules/page/page_dialog.hpp"

namespace pravela::shell {
namespace {

TEST(PageDialog, TitledByTheWindowOnlyForTheProgramsOwnPages) {
  struct Case {
    const char* name;
    DialogAsker asker;
    const char* title;
  };
  const Case cases[] = {
      {"a panel page", {.own_page = true, .site = "pravela.test"}, "Pravela"},
      {"a foreign page in the main window",
       {.own_page = false, .site = "elsewhere.test"},
       "elsewhere.test diz"},
      {"a popup's page on a port of its own",
       {.own_page = false, .site = "elsewhere.test:8443"},
       "elsewhere.test:8443 diz"},
      {"a page with no host", {.own_page = false, .site = ""}, "Uma página diz"},
  };
  for (const Case& c : cases) {
    for (PageDialogKind kind : {PageDialogKind::Alert, PageDialogKind::LeavePage}) {
      EXPECT_EQ(page_dialog_text(kind, "Pravela", c.asker, "Sua sessão expirou").title, c.title)
          << c.name;
    }
  }
}

TEST(PageDialog, ButtonsAndTheLeavePageQuestionAreTheProgramsOwn) {
  const DialogAsker foreign{.site = "elsewhere.test"};
  PageDialogText alert = page_dialog_text(PageDialogKind::Alert, "Pravela", foreign, "oi");
  EXPECT_EQ(alert.message, "oi");
  EXPECT_EQ(alert.accept_label, "OK");
  EXPECT_TRUE(alert.cancel_label.empty());
  PageDialogText leave =
      page_dialog_text(PageDialogKind::LeavePage, "Pravela", foreign, "texto da página");
  EXPECT_EQ(leave.message,
            "Deseja sair desta página? As alterações que você fez podem não ser salvas.");
  EXPECT_EQ(leave.accept_label, "Sair da página");
  EXPECT_EQ(leave.cancel_label, "Ficar");
}

}  // namespace
}  // namespace pravela::shell
