// The words the shell shows people. They are the program's, in its language and its voice, as
// the panel's address is: the shell names each text it can show, the program gives a table with
// one for every name (ShellConfig::texts), and the back-end installs it before the first window.
// A text with "{}" takes values, filled in order.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pravela::shell {

enum class Text : unsigned short {
  // The failure page, by whose page failed (the panel's own, or another).
  PanelFailedHeading,
  PanelUnsafeHeading,
  PanelNotOpened,  // ends the certificate's reason
  PageFailedHeading,
  PageUnsafeHeading,
  PageNotOpened,
  FailureRefused,          // {site}
  FailureNameNotResolved,  // {site}
  FailureTimedOut,         // {site}
  FailureNetworkDown,
  FailureConnectionLost,  // {site}
  FailureCertificate,     // {site} {not opened}
  FailureOther,           // {site}
  FailureRetry,
  FailureWayBack,
  // A page's own dialogs.
  DialogSomePageSays,
  DialogSiteSays,  // {site}
  DialogAccept,
  DialogCancel,
  LeavePageQuestion,
  LeavePageAccept,
  LeavePageStay,
  // A site's permission question and what it asks for.
  PermissionTitle,
  PermissionQuestion,  // {site} {wish}
  PermissionKept,
  PermissionAllow,
  PermissionDeny,
  WishGeolocation,
  WishNotifications,
  WishCamera,
  WishMicrophone,
  WishCameraAndMicrophone,
  WishClipboardRead,
  WishScreenCapture,
  WishProtectedMedia,
  WishDeviceList,
  KindGeolocation,
  KindNotifications,
  KindCamera,
  KindMicrophone,
  KindCameraAndMicrophone,
  KindClipboardRead,
  KindScreenCapture,
  KindProtectedMedia,
  KindDeviceList,
  // The site settings window.
  SiteSettingsTitle,
  SiteSettingsIntro,
  SiteSettingsNothingKept,
  SiteSettingsSite,
  SiteSettingsKind,
  SiteSettingsAnswer,
  SiteSettingsForget,
  SiteSettingsClose,
  // The context menu: the program's own item, then the engine's items it keeps.
  MenuOpenLink,
  MenuBack,
  MenuForward,
  MenuStop,
  MenuReload,
  MenuCopyLinkAddress,
  MenuCopyImage,
  MenuCopyImageAddress,
  MenuCopyVideoAddress,
  MenuCopyAudioAddress,
  MenuPlay,
  MenuPause,
  MenuMute,
  MenuShowControls,
  MenuLoop,
  MenuVideoFullScreen,
  MenuCut,
  MenuCopy,
  MenuPaste,
  MenuPasteAsPlainText,
  MenuDelete,
  MenuSelectAll,
  MenuInsertEmoji,
  MenuInputMethods,
  MenuUnicodeControl,
  MenuNoGuessesFound,
  MenuIgnoreSpelling,
  MenuLearnSpelling,
  MenuIgnoreGrammar,
  MenuFonts,
  MenuBold,
  MenuItalic,
  MenuUnderline,
  MenuOutline,
  MenuInspectElement,
  // The find bar.
  FindPlaceholder,
  FindPrevious,
  FindNext,
  FindClose,
  FindNoMatch,
  FindOneMatch,
  FindMatches,  // {count}
  FindTooMany,  // {most counted}
  // Start-up failures a person reads.
  NoWebRuntime,
  Count
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(Text::Count);
using TextTable = std::array<std::string_view, kTextCount>;

// How many values a text takes: the program's table must leave that many "{}" in it.
int text_slots(Text id);
// A name for the text in messages about the table ("FailureRefused").
std::string_view text_name(Text id);
// The "{}" in a text, counted.
constexpr int slots_in(std::string_view text) {
  int count = 0;
  for (std::size_t at = text.find("{}"); at != std::string_view::npos;
       at = text.find("{}", at + 2)) {
    ++count;
  }
  return count;
}

// Installs the program's table for the whole process; the back-end does it once at build, before
// any window. Until then a text reads as its name, which no person should ever see.
void use_texts(const TextTable& table);
std::string_view text(Text id);
// The text with its "{}" filled in order; a value beyond the slots is dropped, a slot beyond the
// values is left empty.
std::string filled(Text id, std::initializer_list<std::string_view> values);

}  // namespace pravela::shell
