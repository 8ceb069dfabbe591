/*
 * Decides which entries of a page's context menu stay, and whether a link may be offered for
 * opening. Each entry that is not a separator gets its choice from its kind alone, and separators
 * are then settled by the kept items around them. The plan holds one choice per entry, in the same
 * order.
 */
#include "pravela/shell/rules/page/context_menu.hpp"

#include <string>

namespace pravela::shell {
namespace {

MenuChoice choice_for(MenuEntry entry) {
  switch (entry) {
    case MenuEntry::OpenLink:
      return MenuChoice::RoutedOpenLink;
    // A browser's: other windows, and downloads of whatever is under the pointer.
    case MenuEntry::OpenLinkInNewWindow:
    case MenuEntry::DownloadLink:
    case MenuEntry::OpenImageInNewWindow:
    case MenuEntry::DownloadImage:
    case MenuEntry::OpenFrameInNewWindow:
    case MenuEntry::OpenMediaInNewWindow:
    case MenuEntry::DownloadMedia:
    case MenuEntry::Other:
      return MenuChoice::Drop;
    // Kinds not named above are kept, so a new enumerator shows in the menu until it is listed
    // with the dropped ones.
    default:
      return MenuChoice::Keep;
  }
}

}  // namespace

bool opens_like_a_click(const url::Url& link) {
  const std::string scheme = link.scheme();
  return scheme != "javascript" && scheme != "data" && scheme != "blob" && scheme != "about" &&
         scheme != "file";
}

bool offers_open_link(const url::Url& link, LinkPlace place) {
  return place == LinkPlace::TopDocument && opens_like_a_click(link);
}

std::vector<MenuChoice> plan_context_menu(std::span<const MenuEntry> entries) {
  std::vector<MenuChoice> plan(entries.size(), MenuChoice::Drop);
  // A separator waits until a kept item follows it; one before any kept item never shows.
  bool kept_before = false;
  // The size is no valid index, so it stands for "no separator is waiting".
  std::size_t waiting_separator = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == MenuEntry::Separator) {
      // Of several separators in a row only the first waits. For kept item, separator, separator,
      // kept item, the plan keeps indexes 0, 1 and 3.
      if (kept_before && waiting_separator == entries.size()) waiting_separator = i;
      continue;
    }
    MenuChoice choice = choice_for(entries[i]);
    if (choice == MenuChoice::Drop) continue;
    if (waiting_separator != entries.size()) plan[waiting_separator] = MenuChoice::Keep;
    waiting_separator = entries.size();
    plan[i] = choice;
    kept_before = true;
  }
  return plan;
}

}  // namespace pravela::shell
