// Which of the engine's context-menu items an installed app keeps. Browsers' items (new
// windows, downloads of what is under the pointer) go; opening a link is the program's own item,
// which goes through the window's routing as a click on the link would. A back-end maps the
// engine's items in, in the menu's order, and builds the menu the plan gives.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "pravela/url/url.hpp"

namespace pravela::shell {

enum class MenuEntry {
  Separator,
  Back,
  Forward,
  Stop,
  Reload,
  OpenLink,
  OpenLinkInNewWindow,
  DownloadLink,
  CopyLinkAddress,
  OpenImageInNewWindow,
  DownloadImage,
  CopyImage,
  CopyImageAddress,
  OpenFrameInNewWindow,
  OpenMediaInNewWindow,
  DownloadMedia,
  CopyMediaAddress,
  MediaControl,  // play, pause, mute, loop, controls, the video's full screen
  Cut,
  Copy,
  Paste,
  PasteAsPlainText,
  Delete,
  SelectAll,
  InsertEmoji,
  InputMethods,
  UnicodeControl,
  SpellingGuess,
  NoGuessesFound,
  IgnoreSpelling,
  LearnSpelling,
  IgnoreGrammar,
  FontMenu,
  TextStyle,  // bold, italic, underline, outline
  InspectElement,
  Other,  // the engine's, unknown here: an app keeps only what it knows
};

enum class MenuChoice {
  Keep,
  Drop,
  RoutedOpenLink,  // the program's own item in place of the engine's
};

// Whether the program's "Abrir link" may offer an address: a load by the program would not be what
// a click does for scripts (javascript:), documents made by the page (data:, blob:), about: and
// local files, which the engine refuses or treats apart when a page leads to them.
bool opens_like_a_click(const url::Url& link);

// Where the link the menu was opened on sits, as the back-end can tell it.
enum class LinkPlace {
  TopDocument,
  Frame,    // a click there moves that frame (or opens a window for it), not the window
  Unknown,  // the engine did not say
};

// Whether "Abrir link" is offered. The program opens a link by clicking it in the top document,
// where the window's own routing sees exactly what a click gives it; a link inside a frame,
// whatever its origin, goes where that frame's click would take it, which the program cannot
// replay: no item rather than a guess that could put a foreign page in a principal window.
bool offers_open_link(const url::Url& link, LinkPlace place);

// One choice per engine item, in order. Separators are kept only between kept items, one at a
// time. A plan that keeps nothing means no menu at all.
std::vector<MenuChoice> plan_context_menu(std::span<const MenuEntry> entries);

}  // namespace pravela::shell
