/*
 * Turns a menu action into the label shown for it, taken from the shell's shared texts. One switch
 * pairs the two enumerations by hand, and an action without a fixed label leaves it for the empty
 * result at the end. Nothing is stored between calls.
 */
#include "pravela/shell/rules/page/context_menu_labels.hpp"

#include "pravela/shell/texts.hpp"

namespace pravela::shell {

// The result is a view that owns nothing; it refers to what text() hands back. A caller has to
// deal with an empty result and must not take it for an empty label. The switch has no default on
// purpose of checking: compilers that warn about unhandled enumerators can then point at a new
// action that has no label here.
std::optional<std::string_view> menu_action_label(MenuAction action) {
  switch (action) {
    case MenuAction::Back:
      return text(Text::MenuBack);
    case MenuAction::Forward:
      return text(Text::MenuForward);
    case MenuAction::Stop:
      return text(Text::MenuStop);
    case MenuAction::Reload:
      return text(Text::MenuReload);
    case MenuAction::CopyLinkAddress:
      return text(Text::MenuCopyLinkAddress);
    case MenuAction::CopyImage:
      return text(Text::MenuCopyImage);
    case MenuAction::CopyImageAddress:
      return text(Text::MenuCopyImageAddress);
    case MenuAction::CopyVideoAddress:
      return text(Text::MenuCopyVideoAddress);
    case MenuAction::CopyAudioAddress:
      return text(Text::MenuCopyAudioAddress);
    case MenuAction::Play:
      return text(Text::MenuPlay);
    case MenuAction::Pause:
      return text(Text::MenuPause);
    case MenuAction::Mute:
      return text(Text::MenuMute);
    case MenuAction::ShowControls:
      return text(Text::MenuShowControls);
    case MenuAction::Loop:
      return text(Text::MenuLoop);
    case MenuAction::VideoFullScreen:
      return text(Text::MenuVideoFullScreen);
    case MenuAction::Cut:
      return text(Text::MenuCut);
    case MenuAction::Copy:
      return text(Text::MenuCopy);
    case MenuAction::Paste:
      return text(Text::MenuPaste);
    case MenuAction::PasteAsPlainText:
      return text(Text::MenuPasteAsPlainText);
    case MenuAction::Delete:
      return text(Text::MenuDelete);
    case MenuAction::SelectAll:
      return text(Text::MenuSelectAll);
    case MenuAction::InsertEmoji:
      return text(Text::MenuInsertEmoji);
    case MenuAction::InputMethods:
      return text(Text::MenuInputMethods);
    case MenuAction::UnicodeControl:
      return text(Text::MenuUnicodeControl);
    case MenuAction::NoGuessesFound:
      return text(Text::MenuNoGuessesFound);
    case MenuAction::IgnoreSpelling:
      return text(Text::MenuIgnoreSpelling);
    case MenuAction::LearnSpelling:
      return text(Text::MenuLearnSpelling);
    case MenuAction::IgnoreGrammar:
      return text(Text::MenuIgnoreGrammar);
    case MenuAction::Fonts:
      return text(Text::MenuFonts);
    case MenuAction::Bold:
      return text(Text::MenuBold);
    case MenuAction::Italic:
      return text(Text::MenuItalic);
    case MenuAction::Underline:
      return text(Text::MenuUnderline);
    case MenuAction::Outline:
      return text(Text::MenuOutline);
    case MenuAction::InspectElement:
      return text(Text::MenuInspectElement);
    // A guess has no fixed text in this table, so it ends in the empty result. Naming the case
    // keeps it apart from an action that was forgotten.
    case MenuAction::SpellingGuess:
      break;
  }
  // Also reached by a value that matches no case, which would otherwise run off the end of the
  // function.
  return std::nullopt;
}

}  // namespace pravela::shell
