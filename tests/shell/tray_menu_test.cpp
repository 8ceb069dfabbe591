// The tray menu's check, which every shell applies before any of the menu reaches the desktop.
#include <gtest/gtest.h>

#include "pravela/shell/plumbing/utf8.hpp"
#include "pravela/shell/rules/desktop/tray_menu.hpp"

namespace pravela::shell {
namespace {

TEST(TrayMenu, ItemsNeedAnIdOfTheirOwnAndUtf8Text) {
  Result<MenuItem> item = menu_item("quit", "Sair", MenuItemState::Disabled);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->enabled);
  EXPECT_FALSE(item->checked);
  EXPECT_EQ(menu_item("", "x", MenuItemState::Enabled).error().text, "a menu item needs an id");
  EXPECT_EQ(menu_item("id", "Sa\xffir", MenuItemState::Enabled).error().text,
            "the text of menu item \"id\" is not UTF-8");

  MenuItem open{"open", "Abrir a Pravela", true, std::nullopt};
  MenuItem twin{"open", "Abrir", true, std::nullopt};
  MenuItem bad{"bad", "\xC0\xAF", true, std::nullopt};  // an overlong "/"
  EXPECT_TRUE(menu_of({open}));
  EXPECT_EQ(menu_of({open, twin}).error().text, "two menu items have the id \"open\"");
  EXPECT_EQ(menu_of({open, MenuItem{}}).error().text, "a menu item needs an id");
  // Items made by hand, not by menu_item, are checked too.
  EXPECT_EQ(menu_of({bad}).error().text, "the text of menu item \"bad\" is not UTF-8");
}

TEST(Utf8, OnlyWellFormedSequencesPass) {
  struct Case {
    std::string_view text;
    bool well_formed;
  } cases[] = {
      {"", true},
      {"Permissões dos sites…", true},
      {"\xF0\x9F\x98\x80", true},   // an emoji, four bytes
      {"\xC3", false},              // cut short
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"a\x80", false},             // a continuation byte alone
  };
  for (const Case& c : cases) EXPECT_EQ(is_utf8(c.text), c.well_formed) << c.text;
}

}  // namespace
}  // namespace pravela::shell
