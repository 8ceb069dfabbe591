// The context menu in the program's one language: every item the menu keeps is labelled with the
// program's own Portuguese text, whatever the system's locale (the engine's items otherwise come
// in the engine's translation for the locale, English beside the program's "Abrir link"). A
// back-end maps each engine action a kept item carries to one of these.
#pragma once

#include <optional>
#include <string_view>

namespace pravela::shell {

enum class MenuAction {
  Back,
  Forward,
  Stop,
  Reload,
  CopyLinkAddress,
  CopyImage,
  CopyImageAddress,
  CopyVideoAddress,
  CopyAudioAddress,
  Play,
  Pause,
  Mute,
  ShowControls,
  Loop,
  VideoFullScreen,
  Cut,
  Copy,
  Paste,
  PasteAsPlainText,
  Delete,
  SelectAll,
  InsertEmoji,
  InputMethods,
  UnicodeControl,
  NoGuessesFound,
  IgnoreSpelling,
  LearnSpelling,
  IgnoreGrammar,
  Fonts,
  Bold,
  Italic,
  Underline,
  Outline,
  InspectElement,
  SpellingGuess,  // the suggested word itself: its text is the page's, and it stays
};

// The program's text for the action, or nullopt when the item keeps its own (a spelling guess).
std::optional<std::string_view> menu_action_label(MenuAction action);

}  // namespace pravela::shell
