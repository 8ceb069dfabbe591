// Which engine context-menu items an installed app keeps: menus as the engine builds them for a
// link, an image, a page, an editable field with a misspelt word.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "pravela/shell/rules/page/context_menu.hpp"

namespace pravela::shell {
namespace {

using E = MenuEntry;
using C = MenuChoice;

// The two lists run side by side: expected holds one choice for each engine entry, in the same
// order, and a dropped entry is written as Drop instead of being left out.
struct MenuCase {
  const char* name;
  std::vector<MenuEntry> engine;
  std::vector<MenuChoice> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* out) {
  *out << c.name;
}

class ContextMenuTable : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenuTable, KeepsWhatAnAppNeeds) {
  EXPECT_EQ(plan_context_menu(GetParam().engine), GetParam().expected);
}

// A link's open item is neither kept nor dropped but replaced by RoutedOpenLink. Separators depend
// on what survives around them. In SeparatorsAroundDroppedItemsGo only Copy and SelectAll are
// kept, at positions 3 and 8 counted from 0. Of the three separators between them, at 4, 5 and 7,
// the first stays, and those at 0, 2 and 9 go because no kept item lies on one of their sides. In
// NothingLeftIsNoMenu even the separator goes, so the whole plan is Drop.
INSTANTIATE_TEST_SUITE_P(
    Menus, ContextMenuTable,
    ::testing::Values(
        MenuCase{"LinkOpensThroughTheRouting",
                 {E::OpenLink, E::OpenLinkInNewWindow, E::DownloadLink, E::CopyLinkAddress},
                 {C::RoutedOpenLink, C::Drop, C::Drop, C::Keep}},
        MenuCase{
            "ImageLink",
            {E::OpenLink, E::OpenLinkInNewWindow, E::DownloadLink, E::CopyLinkAddress, E::Separator,
             E::OpenImageInNewWindow, E::DownloadImage, E::CopyImage, E::CopyImageAddress},
            {C::RoutedOpenLink, C::Drop, C::Drop, C::Keep, C::Keep, C::Drop, C::Drop, C::Keep,
             C::Keep}},
        MenuCase{"Page",
                 {E::Back, E::Forward, E::Stop, E::Reload},
                 {C::Keep, C::Keep, C::Keep, C::Keep}},
        MenuCase{"Media",
                 {E::MediaControl, E::Separator, E::OpenMediaInNewWindow, E::CopyMediaAddress,
                  E::DownloadMedia},
                 {C::Keep, C::Keep, C::Drop, C::Keep, C::Drop}},
        MenuCase{
            "MisspeltWordInAField",
            {E::SpellingGuess, E::SpellingGuess, E::Separator, E::IgnoreSpelling, E::LearnSpelling,
             E::Separator, E::Cut, E::Copy, E::Paste, E::PasteAsPlainText, E::Delete, E::Separator,
             E::SelectAll, E::Separator, E::InsertEmoji, E::InputMethods, E::UnicodeControl},
            {C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep,
             C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep}},
        MenuCase{
            "NoGuesses", {E::NoGuessesFound, E::Separator, E::Copy}, {C::Keep, C::Keep, C::Keep}},
        MenuCase{"UnknownEngineItemsGo", {E::Copy, E::Other}, {C::Keep, C::Drop}},
        // Separators only between kept items, never two in a row, none at either end.
        MenuCase{"SeparatorsAroundDroppedItemsGo",
                 {E::Separator, E::OpenFrameInNewWindow, E::Separator, E::Copy, E::Separator,
                  E::Separator, E::OpenImageInNewWindow, E::Separator, E::SelectAll, E::Separator},
                 {C::Drop, C::Drop, C::Drop, C::Keep, C::Keep, C::Drop, C::Drop, C::Drop, C::Keep,
                  C::Drop}},
        MenuCase{"NothingLeftIsNoMenu",
                 {E::OpenImageInNewWindow, E::Separator, E::DownloadImage},
                 {C::Drop, C::Drop, C::Drop}},
        MenuCase{"Empty", {}, {}}));

// The scheme decides. Web links and links meant for other programs, such as mailto, tel and
// whatsapp, are offered; javascript, data, blob, about and file are not. The URL parser lowers the
// scheme, so "JavaScript:" is treated like "javascript:".
TEST(ContextMenuOpenLink, OffersWhatAClickWouldFollow) {
  struct Row {
    const char* link;
    bool offered;
  };
  for (Row row : {Row{"https://elsewhere.test/a", true}, Row{"http://pravela.test/panel", true},
                  Row{"mailto:suporte@pravela.test", true}, Row{"tel:+5511999999999", true},
                  Row{"whatsapp://send?phone=1", true}, Row{"javascript:alert(1)", false},
                  Row{"JavaScript:alert(1)", false}, Row{"data:text/html,<b>x</b>", false},
                  Row{"blob:https://pravela.test/1234", false}, Row{"about:blank", false},
                  Row{"file:///etc/passwd", false}}) {
    std::optional<url::Url> link = url::parse(row.link);
    // A link that fails to parse must stop the test here; it is dereferenced on the next line.
    ASSERT_TRUE(link) << row.link;
    EXPECT_EQ(opens_like_a_click(*link), row.offered) << row.link;
  }
}

// Two conditions must both hold: the link sits in the top document, and it is one a click would
// follow. The elsewhere.test link is offered in the top document and refused in a frame, and the
// javascript link is refused even in the top document. An Unknown place counts against the offer,
// just as a frame does.
TEST(ContextMenuOpenLink, OnlyForLinksOfTheTopDocument) {
  struct Row {
    const char* link;
    LinkPlace place;
    bool offered;
  };
  for (Row row : {Row{"https://pravela.test/panel/next", LinkPlace::TopDocument, true},
                  Row{"https://elsewhere.test/a", LinkPlace::TopDocument, true},
                  // A click in a frame moves the frame, whatever the frame's origin.
                  Row{"https://elsewhere.test/a", LinkPlace::Frame, false},
                  Row{"https://pravela.test/panel/next", LinkPlace::Frame, false},
                  Row{"https://pravela.test/panel/next", LinkPlace::Unknown, false},
                  Row{"javascript:alert(1)", LinkPlace::TopDocument, false}}) {
    std::optional<url::Url> link = url::parse(row.link);
    ASSERT_TRUE(link) << row.link;
    EXPECT_EQ(offers_open_link(*link, row.place), row.offered) << row.link;
  }
}

}  // namespace
}  // namespace pravela::shell
