/*
 * Edits the engine's context menu in place, just before it is shown. Each item is translated to
 * the shell's own MenuEntry, plan_context_menu answers with one choice per position, and the menu
 * is changed to match before its labels are set. An "open link" item may give way to one of the
 * program's own, whose action carries the link's address and the pointer's place as its target
 * value. Choosing that item later runs the embedded click script in the view, so nothing has to be
 * remembered between showing the menu and the choice.
 */
#include "web/view_context_menu.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/navigation/navigation_policy.hpp"
#include "pravela/shell/rules/page/context_menu.hpp"
#include "pravela/shell/texts.hpp"
#include "pravela_gtk_shell_scripts.hpp"
#include "web-extension/protocol.hpp"
#include "web/context_menu_labels.hpp"
#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

// Reduces the engine's actions to the entries the plan knows. Video and audio variants share one
// entry, and so do the playback toggles, so one rule of the plan covers each group. An action not
// listed here, such as a custom one or one added by a newer engine, becomes Other.
MenuEntry menu_entry_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return MenuEntry::Separator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      return MenuEntry::Back;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      return MenuEntry::Forward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      return MenuEntry::Stop;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return MenuEntry::Reload;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return MenuEntry::OpenLink;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      return MenuEntry::OpenLinkInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return MenuEntry::DownloadLink;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return MenuEntry::CopyLinkAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      return MenuEntry::OpenImageInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return MenuEntry::DownloadImage;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
      return MenuEntry::CopyImage;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
      return MenuEntry::CopyImageAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
      return MenuEntry::OpenFrameInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return MenuEntry::OpenMediaInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return MenuEntry::DownloadMedia;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
      return MenuEntry::CopyMediaAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
      return MenuEntry::MediaControl;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return MenuEntry::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return MenuEntry::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return MenuEntry::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return MenuEntry::PasteAsPlainText;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return MenuEntry::Delete;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return MenuEntry::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      return MenuEntry::InsertEmoji;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      return MenuEntry::InputMethods;
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
      return MenuEntry::UnicodeControl;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      return MenuEntry::SpellingGuess;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      return MenuEntry::NoGuessesFound;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      return MenuEntry::IgnoreSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      return MenuEntry::LearnSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return MenuEntry::IgnoreGrammar;
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
      return MenuEntry::FontMenu;
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
      return MenuEntry::TextStyle;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return MenuEntry::InspectElement;
    default:
      return MenuEntry::Other;
  }
}

// The same world name as in user_input.cpp and spell_checking.cpp, so their scripts share one set
// of globals in a page, apart from the page's own.
constexpr char kShellWorld[] = "pravela-shell";

// The click itself: scripts/shell/open_link.js, embedded in the shell, called with the address
// the menu showed and the pointer's place. Null only if the build embedded no script.
std::optional<std::string> click_script(const std::string& address, double x, double y) {
  std::optional<std::span<const unsigned char>> script =
      shell_scripts::find("scripts/shell/open_link.js");
  if (!script) return std::nullopt;
  // The embedded bytes need not end in a null, so the size is passed. The script has to be a
  // single function expression: trailing newlines and semicolons are dropped so that the argument
  // list attaches to it, "(f);" and a newline becoming "(f)" and then "(f)(...)". With the
  // semicolon left in, the function would be evaluated but not called.
  std::string call(reinterpret_cast<const char*>(script->data()), script->size());
  while (!call.empty() && (call.back() == '\n' || call.back() == ';')) call.pop_back();
  // dump() writes the address as a quoted, escaped literal, so a quote or backslash in it stays
  // part of the string instead of ending it.
  return call + "(" + nlohmann::json(address).dump() + ", " + std::to_string(x) + ", " +
         std::to_string(y) + ")";
}

void on_open_link(GSimpleAction*, GVariant* parameter, gpointer view) noexcept {
  // g_variant_get needs a value that matches its format, so any other parameter is dropped first.
  if (parameter == nullptr || !g_variant_is_of_type(parameter, G_VARIANT_TYPE("(sdd)"))) return;
  const gchar* address = nullptr;
  double x = 0;
  double y = 0;
  // "&s" lends the string without copying: address is valid only while parameter lives, which
  // covers the use below.
  g_variant_get(parameter, "(&sdd)", &address, &x, &y);
  // Building the script can throw, and an exception leaving this noexcept handler would end the
  // program.
  guarded([&] {
    std::optional<std::string> script = click_script(address, x, y);
    if (!script) return;
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script->c_str(), -1, kShellWorld,
                                        nullptr, nullptr, nullptr, nullptr);
  });
}

// Builds the replacement item. The local reference to the action is dropped on return, the item
// holding its own, and the target value is floating, so the item takes it over and nothing here
// frees it.
WebKitContextMenuItem* routed_open_link(WebKitWebView* view, const char* address, GdkEvent* event) {
  auto action = adopt_object(g_simple_action_new("open-link", G_VARIANT_TYPE("(sdd)")));
  // Tied to the view: a menu that outlives it opens nothing.
  g_signal_connect_object(action.get(), "activate", G_CALLBACK(on_open_link), view,
                          static_cast<GConnectFlags>(0));
  // The pointer in the page's own pixels: the view's, divided by its zoom.
  gdouble x = 0;
  gdouble y = 0;
  // Without an event, or with one that has no coordinates, both become -1; the test on x below
  // then passes them on undivided.
  if (event == nullptr || !gdk_event_get_coords(event, &x, &y)) x = y = -1;
  double zoom = webkit_web_view_get_zoom_level(view);
  // At a zoom of 1.5, a pointer at (300, 150) in the view is at (200, 100) in the page.
  if (zoom > 0 && x >= 0) {
    x /= zoom;
    y /= zoom;
  }
  return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()),
                                                   std::string(text(Text::MenuOpenLink)).c_str(),
                                                   g_variant_new("(sdd)", address, x, y));
}

// The web-process extension says whether the node under the pointer is in the top document.
LinkPlace place_of_link(WebKitContextMenu* menu) {
  // The data is borrowed from the menu, so it is not released here. Absent data or data of another
  // type gives Unknown rather than a guess at the frame.
  GVariant* data = webkit_context_menu_get_user_data(menu);
  if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE(protocol::kMenuDataType))) {
    return LinkPlace::Unknown;
  }
  // Has to be a gboolean, not a C++ bool: g_variant_get writes a whole int through the pointer.
  gboolean top = FALSE;
  g_variant_get(data, protocol::kMenuDataType, &top);
  return top ? LinkPlace::TopDocument : LinkPlace::Frame;
}

// An address that does not parse is refused here, whatever the place of the link.
bool offered(const char* link, LinkPlace place) {
  std::optional<url::Url> parsed = url::parse(link != nullptr ? link : "");
  return parsed && offers_open_link(*parsed, place);
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                         WebKitHitTestResult* hit, gpointer) noexcept {
  // A copy of the list, because the loop below inserts into and removes from the menu's own. The
  // pointers are borrowed: removing an item drops the menu's reference, so items[i] must not be
  // used after that.
  std::vector<WebKitContextMenuItem*> items;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(item->data));
  }
  std::vector<MenuEntry> entries;
  entries.reserve(items.size());
  for (WebKitContextMenuItem* item : items) entries.push_back(menu_entry_of(item));
  // Read by the same index as items, so it has to hold one choice for each entry, in the same
  // order.
  std::vector<MenuChoice> plan = plan_context_menu(entries);
  const char* link = webkit_hit_test_result_get_link_uri(hit);
  bool kept_any = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (plan[i] == MenuChoice::Keep) {
      kept_any = true;
      continue;
    }
    // When the link is not offered, control falls through to the removal: the engine's item goes
    // and nothing replaces it.
    if (plan[i] == MenuChoice::RoutedOpenLink && offered(link, place_of_link(menu))) {
      // The position is looked up afresh because earlier removals shift it: with items 0 and 1
      // gone, items[2] is at 0. The new item goes in at 0, pushing the old one to 1, from where it
      // is removed below. Removing first would lose the position, since g_list_index answers -1
      // for an item not in the list.
      gint at = g_list_index(webkit_context_menu_get_items(menu), items[i]);
      webkit_context_menu_insert(menu, routed_open_link(view, link, event), at);
      kept_any = true;
    }
    webkit_context_menu_remove(menu, items[i]);
  }
  // Runs after all the edits, so the labels are set only on items that will be shown.
  if (kept_any) label_in_portuguese(menu);
  // Nothing left is no menu at all, rather than an empty one.
  return kept_any ? FALSE : TRUE;
}

}  // namespace

// To be called once per view: a second connection would apply the plan again to a menu already
// edited.
void connect_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace pravela::shell::gtk
