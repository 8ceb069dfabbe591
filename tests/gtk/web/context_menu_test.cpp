// The context menu in one language: under any locale, every item the menu keeps reads in the
// program's own Portuguese, and each relabelled item keeps what the engine decided about it
// (an item that cannot act now stays greyed out). The menu is read in a handler that runs after
// the shell's and shows nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.hpp"
#include "pravela/shell/rules/page/context_menu.hpp"
#include "pravela/shell/rules/page/context_menu_labels.hpp"

namespace pravela::test {
namespace {

struct SeenItem {
  std::string label;
  bool enabled = true;
};

struct SeenMenu {
  std::vector<SeenItem> items;
  bool shown = false;
};

std::string label_of(WebKitContextMenuItem* item) {
  // The item's text is readable only through its deprecated GtkAction.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkAction* action = webkit_context_menu_item_get_action(item);
  const gchar* label = action != nullptr ? gtk_action_get_label(action) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return label != nullptr ? label : "";
}

gboolean record_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                     gpointer data) {
  auto* seen = static_cast<SeenMenu*>(data);
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_is_separator(entry)) continue;
    GAction* action = webkit_context_menu_item_get_gaction(entry);
    seen->items.push_back({label_of(entry), action == nullptr || g_action_get_enabled(action)});
  }
  seen->shown = true;
  return TRUE;  // nothing pops up over the next right click
}

// Every text the menu may show: the program's own.
std::set<std::string> program_texts() {
  std::set<std::string> texts{std::string(shell::text(shell::Text::MenuOpenLink))};
  for (int i = 0; i <= static_cast<int>(shell::MenuAction::SpellingGuess); ++i) {
    auto label = shell::menu_action_label(static_cast<shell::MenuAction>(i));
    if (label) texts.emplace(*label);
  }
  return texts;
}

class ContextMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    origin_a().serve("/menu.html",
                     page("<!doctype html><body style=\"margin:0\">"
                          "<a id=\"link\" href=\"/elsewhere\" style=\"position:absolute;"
                          "left:20px;top:20px\">um link</a>"
                          "<input id=\"field\" value=\"abc\" style=\"position:absolute;"
                          "left:20px;top:80px;width:200px\"></body>"));
    // Each test's own window: the windows stay for the rest of the run.
    std::string label =
        std::string("menu-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    view_ = build_and_load(principal(label, origin_a().url("/menu.html")));
    ASSERT_NE(view_, nullptr);
    g_signal_connect(view_, "context-menu", G_CALLBACK(record_menu), &seen_);
    pump(300);
  }

  void TearDown() override {
    if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, &seen_);
  }

  // Right-clicks the page at (x, y) of the view and answers the items the menu kept.
  std::vector<SeenItem> menu_at(int x, int y) {
    seen_ = {};
    gint left = 0;
    gint top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view_)), &left, &top);
    GtkAllocation box;
    gtk_widget_get_allocation(GTK_WIDGET(view_), &box);
    xdotool("mousemove " + std::to_string(left + box.x + x) + " " +
            std::to_string(top + box.y + y) + " click 3");
    EXPECT_TRUE(wait_until([&] { return seen_.shown; })) << "no menu";
    return seen_.items;
  }

  const SeenItem* find(const std::vector<SeenItem>& items, const std::string& label) {
    for (const SeenItem& item : items) {
      if (item.label == label) return &item;
    }
    return nullptr;
  }

  WebKitWebView* view_ = nullptr;
  SeenMenu seen_;
};

TEST_F(ContextMenu, EveryKeptItemReadsInThePrograms) {
  const char* locale = g_getenv("LANG");
  const std::set<std::string> ours = program_texts();
  struct Place {
    const char* name;
    int x;
    int y;
    std::vector<std::string> expected;
  };
  const Place places[] = {
      {"link", 30, 28, {"Abrir link", "Copiar endereço do link"}},
      {"field", 60, 90, {"Colar", "Selecionar tudo"}},
      {"page", 400, 300, {"Voltar", "Recarregar"}},
  };
  for (const Place& place : places) {
    std::vector<SeenItem> items = menu_at(place.x, place.y);
    EXPECT_FALSE(items.empty()) << place.name;
    for (const SeenItem& item : items) {
      EXPECT_TRUE(ours.contains(item.label))
          << place.name << " under " << (locale ? locale : "?") << ": \"" << item.label << "\"";
    }
    for (const std::string& label : place.expected) {
      EXPECT_NE(find(items, label), nullptr) << place.name << ": " << label;
    }
  }
}

TEST_F(ContextMenu, ARelabelledItemKeepsTheEnginesVerdict) {
  // The caret in the field, nothing selected: nothing to cut or copy, all to select.
  ASSERT_EQ(evaluate(view_,
                     "(() => { const f = document.getElementById('field'); f.focus();"
                     " f.setSelectionRange(1, 1); return true; })()"),
            "true");
  std::vector<SeenItem> items = menu_at(60, 90);
  const SeenItem* cut = find(items, "Recortar");
  const SeenItem* all = find(items, "Selecionar tudo");
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(all, nullptr);
  EXPECT_FALSE(cut->enabled);
  EXPECT_TRUE(all->enabled);
  // The page had no earlier page: there is nowhere to go back to.
  const SeenItem* back = find(menu_at(400, 300), "Voltar");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->enabled);
}

}  // namespace
}  // namespace pravela::test
