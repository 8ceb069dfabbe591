/*
 * Swaps each item of a WebKit context menu that has a Portuguese text for a copy that shows it. An
 * item's stock action is first translated into the shell's own MenuAction, and menu_action_label
 * then gives the text for that. With a text in hand, a copy is built, takes over the old item's
 * state and submenu, and goes into the old item's place. Items without a text stay as they are,
 * but their submenus are still walked. Nothing is remembered between calls, so all the work
 * happens on the menu passed in.
 */
#include "web/context_menu_labels.hpp"

#include <optional>
#include <string>
#include <vector>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/rules/page/context_menu_labels.hpp"

namespace pravela::shell::gtk {
namespace {

// Bridges the engine's enum to the one the label table is keyed by. An action needs both a case
// here and a text in menu_action_label; without either, its item keeps the label it came with.
std::optional<MenuAction> action_of(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      return MenuAction::Back;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      return MenuAction::Forward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      return MenuAction::Stop;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return MenuAction::Reload;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return MenuAction::CopyLinkAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
      return MenuAction::CopyImage;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
      return MenuAction::CopyImageAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
      return MenuAction::CopyVideoAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
      return MenuAction::CopyAudioAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
      return MenuAction::Play;
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
      return MenuAction::Pause;
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
      return MenuAction::Mute;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
      return MenuAction::ShowControls;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
      return MenuAction::Loop;
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
      return MenuAction::VideoFullScreen;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return MenuAction::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return MenuAction::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return MenuAction::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return MenuAction::PasteAsPlainText;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return MenuAction::Delete;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return MenuAction::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      return MenuAction::InsertEmoji;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      return MenuAction::InputMethods;
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
      return MenuAction::UnicodeControl;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      return MenuAction::NoGuessesFound;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      return MenuAction::IgnoreSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      return MenuAction::LearnSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return MenuAction::IgnoreGrammar;
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
      return MenuAction::Fonts;
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
      return MenuAction::Bold;
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
      return MenuAction::Italic;
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
      return MenuAction::Underline;
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
      return MenuAction::Outline;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return MenuAction::InspectElement;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      return MenuAction::SpellingGuess;
    default:
      return std::nullopt;  // the program's own items, and what it does not know
  }
}

// What the engine decided about the item (greyed out, ticked) goes onto its relabelled copy.
void carry_state(WebKitContextMenuItem* from, WebKitContextMenuItem* to) {
  // An item may have no action behind it, and enabled and state can only be set from outside on a
  // GSimpleAction. In those cases the copy keeps what it was created with.
  GAction* old_action = webkit_context_menu_item_get_gaction(from);
  GAction* new_action = webkit_context_menu_item_get_gaction(to);
  if (old_action == nullptr || new_action == nullptr || !G_IS_SIMPLE_ACTION(new_action)) return;
  g_simple_action_set_enabled(G_SIMPLE_ACTION(new_action), g_action_get_enabled(old_action));
  GVariantPtr state(g_action_get_state(old_action));
  const GVariantType* type = g_action_get_state_type(new_action);
  // An action's state must keep the type it was declared with, so a tick held as a boolean is
  // carried only to an action that also holds a boolean. A stateless action on either side is
  // skipped.
  if (state && type != nullptr && g_variant_is_of_type(state.get(), type)) {
    g_simple_action_set_state(G_SIMPLE_ACTION(new_action), state.get());
  }
}

// Takes the submenu away from the item passed in, so that item is only fit for removal afterwards.
// The copy returns with a floating reference, which the menu takes over on insertion.
WebKitContextMenuItem* relabelled(WebKitContextMenuItem* item, WebKitContextMenuAction action,
                                  std::string_view label) {
  // A string_view need not end in a null byte, hence the temporary string, which lives until the
  // call returns.
  WebKitContextMenuItem* copy =
      webkit_context_menu_item_new_from_stock_action_with_label(action, std::string(label).c_str());
  carry_state(item, copy);
  if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
    // A submenu belongs to one item: it leaves the old one for its copy.
    GObjectPtr<WebKitContextMenu> kept = ref_object(submenu);
    // Detaching makes the old item drop its reference; the one in kept holds the submenu alive
    // until the copy has it.
    webkit_context_menu_item_set_submenu(item, nullptr);
    webkit_context_menu_item_set_submenu(copy, kept.get());
  }
  return copy;
}

}  // namespace

void label_in_portuguese(WebKitContextMenu* menu) {
  // The loop below inserts and removes entries, which would pull the list out from under a live
  // walk. The pointers are borrowed: the menu owns each item until its own turn comes.
  std::vector<WebKitContextMenuItem*> items;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(item->data));
  }
  for (WebKitContextMenuItem* item : items) {
    if (webkit_context_menu_item_is_separator(item)) continue;
    WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    std::optional<MenuAction> named = action_of(action);
    // Empty in two cases: the action has no MenuAction, or it has one without a text.
    std::optional<std::string_view> label = named ? menu_action_label(*named) : std::nullopt;
    if (!label) {
      if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
        label_in_portuguese(submenu);
      }
      continue;
    }
    WebKitContextMenuItem* copy = relabelled(item, action, *label);
    // The submenu must be asked of the copy, since relabelled has already taken it off the old
    // item.
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(copy)) {
      label_in_portuguese(submenu);
    }
    // The position is looked up just before use, and the copy goes in ahead of the old item. With
    // A, B, C and B at index 1, the menu becomes A, copy, B, C and then A, copy, C, so the order
    // holds. Removal comes last because it may free the old item.
    gint at = g_list_index(webkit_context_menu_get_items(menu), item);
    webkit_context_menu_insert(menu, copy, at);
    webkit_context_menu_remove(menu, item);
  }
}

}  // namespace pravela::shell::gtk
