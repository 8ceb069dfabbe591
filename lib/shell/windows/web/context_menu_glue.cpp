#include "web/context_menu_glue.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/com_ptr.hpp"
#include "common/wide.hpp"
#include "desktop/tray_icon.hpp"
#include "pravela/shell/rules/page/context_menu.hpp"
#include "pravela/shell/rules/page/context_menu_labels.hpp"
#include "pravela/shell/texts.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {
namespace {

// The runtime names its items by their English label in lower camel case; a name not here is an
// item the program does not know, and the rules drop it.
struct KnownItem {
  std::wstring_view name;
  MenuEntry entry;
  std::optional<MenuAction> action;
};

constexpr KnownItem kKnownItems[] = {
    {L"back", MenuEntry::Back, MenuAction::Back},
    {L"forward", MenuEntry::Forward, MenuAction::Forward},
    {L"reload", MenuEntry::Reload, MenuAction::Reload},
    {L"stop", MenuEntry::Stop, MenuAction::Stop},
    {L"openLinkInNewWindow", MenuEntry::OpenLinkInNewWindow, std::nullopt},
    {L"openLinkInNewTab", MenuEntry::OpenLinkInNewWindow, std::nullopt},
    {L"saveLinkAs", MenuEntry::DownloadLink, std::nullopt},
    {L"copyLinkLocation", MenuEntry::CopyLinkAddress, MenuAction::CopyLinkAddress},
    {L"openImageInNewWindow", MenuEntry::OpenImageInNewWindow, std::nullopt},
    {L"saveImageAs", MenuEntry::DownloadImage, std::nullopt},
    {L"copyImage", MenuEntry::CopyImage, MenuAction::CopyImage},
    {L"copyImageLocation", MenuEntry::CopyImageAddress, MenuAction::CopyImageAddress},
    {L"saveMediaAs", MenuEntry::DownloadMedia, std::nullopt},
    {L"copyVideoLocation", MenuEntry::CopyMediaAddress, MenuAction::CopyVideoAddress},
    {L"copyAudioLocation", MenuEntry::CopyMediaAddress, MenuAction::CopyAudioAddress},
    {L"loop", MenuEntry::MediaControl, MenuAction::Loop},
    {L"showAllControls", MenuEntry::MediaControl, MenuAction::ShowControls},
    {L"cut", MenuEntry::Cut, MenuAction::Cut},
    {L"copy", MenuEntry::Copy, MenuAction::Copy},
    {L"paste", MenuEntry::Paste, MenuAction::Paste},
    {L"pasteAndMatchStyle", MenuEntry::PasteAsPlainText, MenuAction::PasteAsPlainText},
    {L"selectAll", MenuEntry::SelectAll, MenuAction::SelectAll},
    {L"emoji", MenuEntry::InsertEmoji, MenuAction::InsertEmoji},
    {L"inspectElement", MenuEntry::InspectElement, MenuAction::InspectElement},
    {L"spellCheck", MenuEntry::SpellingGuess, MenuAction::SpellingGuess},
};

// One item of the runtime's menu, as read.
struct RuntimeItem {
  MenuEntry entry = MenuEntry::Other;
  std::optional<MenuAction> action;
  INT32 command = 0;
  std::wstring label;  // the runtime's, for the items that keep theirs
  bool enabled = true;
  bool checked = false;
};

RuntimeItem read_item(ICoreWebView2ContextMenuItem* item) {
  RuntimeItem read;
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind{};
  if (FAILED(item->get_Kind(&kind))) return read;
  if (kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR) {
    read.entry = MenuEntry::Separator;
    return read;
  }
  // Submenus hold the runtime's own groups (sharing, writing direction): none is the program's.
  if (kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU) return read;
  CoString name;
  CoString label;
  BOOL enabled = TRUE;
  BOOL checked = FALSE;
  if (FAILED(item->get_Name(name.out())) || FAILED(item->get_CommandId(&read.command))) {
    return read;
  }
  for (const KnownItem& known : kKnownItems) {
    if (known.name == name.get()) {
      read.entry = known.entry;
      read.action = known.action;
    }
  }
  if (SUCCEEDED(item->get_Label(label.out()))) read.label = label.get();
  if (SUCCEEDED(item->get_IsEnabled(&enabled))) read.enabled = enabled != FALSE;
  if (SUCCEEDED(item->get_IsChecked(&checked))) read.checked = checked != FALSE;
  return read;
}

std::vector<RuntimeItem> read_items(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  std::vector<RuntimeItem> items;
  ComPtr<ICoreWebView2ContextMenuItemCollection> collection;
  UINT32 count = 0;
  if (FAILED(args->get_MenuItems(collection.out())) || !collection ||
      FAILED(collection->get_Count(&count))) {
    return items;
  }
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<ICoreWebView2ContextMenuItem> item;
    if (SUCCEEDED(collection->GetValueAtIndex(i, item.out())) && item) {
      items.push_back(read_item(item.get()));
    }
  }
  return items;
}

// The link under the pointer, and whether the top document holds it.
struct MenuLink {
  url::Url address;
  LinkPlace place = LinkPlace::Unknown;
};

std::optional<MenuLink> link_of(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  ComPtr<ICoreWebView2ContextMenuTarget> target;
  BOOL has_link = FALSE;
  CoString address;
  if (FAILED(args->get_ContextMenuTarget(target.out())) || !target ||
      FAILED(target->get_HasLinkUri(&has_link)) || !has_link ||
      FAILED(target->get_LinkUri(address.out()))) {
    return std::nullopt;
  }
  std::optional<url::Url> parsed = url::parse(to_utf8(address.get()));
  if (!parsed) return std::nullopt;
  BOOL main_frame = FALSE;
  LinkPlace place = LinkPlace::Unknown;
  if (SUCCEEDED(target->get_IsRequestedForMainFrame(&main_frame))) {
    place = main_frame ? LinkPlace::TopDocument : LinkPlace::Frame;
  }
  return MenuLink{std::move(*parsed), place};
}

// The runtime has no item that opens a link in place: the program's own goes where the first of
// the runtime's link items is, or first.
void add_open_link(std::vector<RuntimeItem>& items) {
  auto at = items.begin();
  for (auto item = items.begin(); item != items.end(); ++item) {
    if (item->entry == MenuEntry::OpenLinkInNewWindow) {
      at = item;
      break;
    }
  }
  RuntimeItem open_link;
  open_link.entry = MenuEntry::OpenLink;
  items.insert(at, std::move(open_link));
}

// One line of the menu the shell draws.
struct ShownItem {
  std::wstring label;            // empty: a separator
  std::optional<INT32> command;  // the runtime's; none: "Abrir link"
  bool enabled = true;
  bool checked = false;
};

std::vector<ShownItem> menu_to_show(const std::vector<RuntimeItem>& items,
                                    const std::optional<MenuLink>& link) {
  std::vector<MenuEntry> entries;
  for (const RuntimeItem& item : items) entries.push_back(item.entry);
  std::vector<MenuChoice> plan = plan_context_menu(entries);
  std::vector<ShownItem> shown;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RuntimeItem& item = items[i];
    if (plan[i] == MenuChoice::RoutedOpenLink && link &&
        offers_open_link(link->address, link->place)) {
      ShownItem open_link;
      open_link.label = menu_label(text(Text::MenuOpenLink));
      shown.push_back(std::move(open_link));
    } else if (plan[i] == MenuChoice::Keep && item.entry == MenuEntry::Separator) {
      // Where a link item the menu does not offer stood, two separators would meet.
      if (!shown.empty() && !shown.back().label.empty()) shown.push_back(ShownItem{});
    } else if (plan[i] == MenuChoice::Keep) {
      std::optional<std::string_view> own_label =
          item.action ? menu_action_label(*item.action) : std::nullopt;
      shown.push_back(ShownItem{.label = own_label ? menu_label(*own_label) : item.label,
                                .command = item.command,
                                .enabled = item.enabled,
                                .checked = item.checked});
    }
  }
  // Nor may one end the menu.
  if (!shown.empty() && shown.back().label.empty()) shown.pop_back();
  return shown;
}

// Menu commands are positions in `shown` from 1; 0 is "nothing chosen".
std::optional<std::size_t> pick(HWND window, POINT at, const std::vector<ShownItem>& shown) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ShownItem& item = shown[i];
    if (item.label.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) |
                 (item.checked ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuW(menu, flags, i + 1, item.label.c_str());
  }
  ClientToScreen(window, &at);
  auto chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, window, nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > shown.size()) return std::nullopt;
  return chosen - 1;
}

void show_menu(WindowTable* table, const std::string& label,
               ComPtr<ICoreWebView2ContextMenuRequestedEventArgs> args,
               const std::vector<ShownItem>& shown, const std::optional<MenuLink>& link) {
  WindowEntry* entry = table->entry(label);
  if (entry == nullptr) return;
  POINT at{};
  if (FAILED(args->get_Location(&at))) at = POINT{0, 0};
  std::optional<std::size_t> chosen = pick(entry->window, at, shown);
  if (!chosen) return;
  if (shown[*chosen].command) {
    args->put_SelectedCommandId(*shown[*chosen].command);
  } else if (WindowEntry* still = table->entry(label); still && still->web.view && link) {
    // Where a click on the link would go: the window's navigation rules decide it.
    std::wstring address = to_wide(link->address.href());
    still->web.view->Navigate(address.c_str());
  }
}

}  // namespace

void on_context_menu(WindowEntry& entry, ICoreWebView2ContextMenuRequestedEventArgs* args) {
  // The runtime's own menu never shows: the program's, or none.
  args->put_Handled(TRUE);
  std::vector<RuntimeItem> items = read_items(args);
  std::optional<MenuLink> link = link_of(args);
  if (link) add_open_link(items);
  std::vector<ShownItem> shown = menu_to_show(items, link);
  if (shown.empty()) return;
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.out())) || !deferral) return;
  // Drawn on a later turn: the runtime waits for the deferral, not for this handler.
  auto shared = ComPtr<ICoreWebView2ContextMenuRequestedEventArgs>::share(args);
  WindowTable* table = entry.table;
  bool posted =
      entry.context->ui->post([table, label = entry.label, shared, shown, link, deferral] {
        guarded([&] { show_menu(table, label, shared, shown, link); });
        deferral->Complete();
      });
  if (!posted) deferral->Complete();
}

}  // namespace pravela::shell::windows
