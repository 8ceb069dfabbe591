/*
 * Finds the shell's wording for a Text id in a table the program supplies, and fills values into
 * its {} marks. use_texts publishes the table through an atomic pointer that text reads on each
 * lookup, so lookups may come from several threads. Until a table is set, a lookup gives the name
 * of the id instead. Names and slot counts come from kTexts, which is indexed by the numeric value
 * of the id and checked for order at compile time.
 */
#include "pravela/shell/texts.hpp"

#include <atomic>

namespace pravela::shell {
namespace {

// One row of kTexts. slots is the number of values the wording takes, as text_slots reports it;
// filled does not consult it and goes by the marks it finds.
struct TextInfo {
  Text id;
  std::string_view name;
  int slots;
};

// Lookups index this array by id instead of searching it, so a new text needs its row at the
// position of its enum value. A row too many does not compile. A row too few leaves a zeroed
// element at the end, whose id of 0 does not equal its position, and the check below fails.
constexpr std::array<TextInfo, kTextCount> kTexts{{
    {Text::PanelFailedHeading, "PanelFailedHeading", 0},
    {Text::PanelUnsafeHeading, "PanelUnsafeHeading", 0},
    {Text::PanelNotOpened, "PanelNotOpened", 0},
    {Text::PageFailedHeading, "PageFailedHeading", 0},
    {Text::PageUnsafeHeading, "PageUnsafeHeading", 0},
    {Text::PageNotOpened, "PageNotOpened", 0},
    {Text::FailureRefused, "FailureRefused", 1},
    {Text::FailureNameNotResolved, "FailureNameNotResolved", 1},
    {Text::FailureTimedOut, "FailureTimedOut", 1},
    {Text::FailureNetworkDown, "FailureNetworkDown", 0},
    {Text::FailureConnectionLost, "FailureConnectionLost", 1},
    {Text::FailureCertificate, "FailureCertificate", 2},
    {Text::FailureOther, "FailureOther", 1},
    {Text::FailureRetry, "FailureRetry", 0},
    {Text::FailureWayBack, "FailureWayBack", 0},
    {Text::DialogSomePageSays, "DialogSomePageSays", 0},
    {Text::DialogSiteSays, "DialogSiteSays", 1},
    {Text::DialogAccept, "DialogAccept", 0},
    {Text::DialogCancel, "DialogCancel", 0},
    {Text::LeavePageQuestion, "LeavePageQuestion", 0},
    {Text::LeavePageAccept, "LeavePageAccept", 0},
    {Text::LeavePageStay, "LeavePageStay", 0},
    {Text::PermissionTitle, "PermissionTitle", 0},
    {Text::PermissionQuestion, "PermissionQuestion", 2},
    {Text::PermissionKept, "PermissionKept", 0},
    {Text::PermissionAllow, "PermissionAllow", 0},
    {Text::PermissionDeny, "PermissionDeny", 0},
    {Text::WishGeolocation, "WishGeolocation", 0},
    {Text::WishNotifications, "WishNotifications", 0},
    {Text::WishCamera, "WishCamera", 0},
    {Text::WishMicrophone, "WishMicrophone", 0},
    {Text::WishCameraAndMicrophone, "WishCameraAndMicrophone", 0},
    {Text::WishClipboardRead, "WishClipboardRead", 0},
    {Text::WishScreenCapture, "WishScreenCapture", 0},
    {Text::WishProtectedMedia, "WishProtectedMedia", 0},
    {Text::WishDeviceList, "WishDeviceList", 0},
    {Text::KindGeolocation, "KindGeolocation", 0},
    {Text::KindNotifications, "KindNotifications", 0},
    {Text::KindCamera, "KindCamera", 0},
    {Text::KindMicrophone, "KindMicrophone", 0},
    {Text::KindCameraAndMicrophone, "KindCameraAndMicrophone", 0},
    {Text::KindClipboardRead, "KindClipboardRead", 0},
    {Text::KindScreenCapture, "KindScreenCapture", 0},
    {Text::KindProtectedMedia, "KindProtectedMedia", 0},
    {Text::KindDeviceList, "KindDeviceList", 0},
    {Text::SiteSettingsTitle, "SiteSettingsTitle", 0},
    {Text::SiteSettingsIntro, "SiteSettingsIntro", 0},
    {Text::SiteSettingsNothingKept, "SiteSettingsNothingKept", 0},
    {Text::SiteSettingsSite, "SiteSettingsSite", 0},
    {Text::SiteSettingsKind, "SiteSettingsKind", 0},
    {Text::SiteSettingsAnswer, "SiteSettingsAnswer", 0},
    {Text::SiteSettingsForget, "SiteSettingsForget", 0},
    {Text::SiteSettingsClose, "SiteSettingsClose", 0},
    {Text::MenuOpenLink, "MenuOpenLink", 0},
    {Text::MenuBack, "MenuBack", 0},
    {Text::MenuForward, "MenuForward", 0},
    {Text::MenuStop, "MenuStop", 0},
    {Text::MenuReload, "MenuReload", 0},
    {Text::MenuCopyLinkAddress, "MenuCopyLinkAddress", 0},
    {Text::MenuCopyImage, "MenuCopyImage", 0},
    {Text::MenuCopyImageAddress, "MenuCopyImageAddress", 0},
    {Text::MenuCopyVideoAddress, "MenuCopyVideoAddress", 0},
    {Text::MenuCopyAudioAddress, "MenuCopyAudioAddress", 0},
    {Text::MenuPlay, "MenuPlay", 0},
    {Text::MenuPause, "MenuPause", 0},
    {Text::MenuMute, "MenuMute", 0},
    {Text::MenuShowControls, "MenuShowControls", 0},
    {Text::MenuLoop, "MenuLoop", 0},
    {Text::MenuVideoFullScreen, "MenuVideoFullScreen", 0},
    {Text::MenuCut, "MenuCut", 0},
    {Text::MenuCopy, "MenuCopy", 0},
    {Text::MenuPaste, "MenuPaste", 0},
    {Text::MenuPasteAsPlainText, "MenuPasteAsPlainText", 0},
    {Text::MenuDelete, "MenuDelete", 0},
    {Text::MenuSelectAll, "MenuSelectAll", 0},
    {Text::MenuInsertEmoji, "MenuInsertEmoji", 0},
    {Text::MenuInputMethods, "MenuInputMethods", 0},
    {Text::MenuUnicodeControl, "MenuUnicodeControl", 0},
    {Text::MenuNoGuessesFound, "MenuNoGuessesFound", 0},
    {Text::MenuIgnoreSpelling, "MenuIgnoreSpelling", 0},
    {Text::MenuLearnSpelling, "MenuLearnSpelling", 0},
    {Text::MenuIgnoreGrammar, "MenuIgnoreGrammar", 0},
    {Text::MenuFonts, "MenuFonts", 0},
    {Text::MenuBold, "MenuBold", 0},
    {Text::MenuItalic, "MenuItalic", 0},
    {Text::MenuUnderline, "MenuUnderline", 0},
    {Text::MenuOutline, "MenuOutline", 0},
    {Text::MenuInspectElement, "MenuInspectElement", 0},
    {Text::FindPlaceholder, "FindPlaceholder", 0},
    {Text::FindPrevious, "FindPrevious", 0},
    {Text::FindNext, "FindNext", 0},
    {Text::FindClose, "FindClose", 0},
    {Text::FindNoMatch, "FindNoMatch", 0},
    {Text::FindOneMatch, "FindOneMatch", 0},
    {Text::FindMatches, "FindMatches", 1},
    {Text::FindTooMany, "FindTooMany", 1},
    {Text::NoWebRuntime, "NoWebRuntime", 0},
}};

// Evaluated by the compiler alone, so a misplaced row stops the build instead of pairing an id
// with another text's name and slots. If the rows of FindNext and FindClose were swapped, the
// earlier position would hold an id one greater than its index, and the loop would return false
// there.
consteval bool listed_in_order() {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    if (static_cast<std::size_t>(kTexts[i].id) != i) return false;
  }
  return true;
}
static_assert(listed_in_order(), "every text is listed once, in the order of its name");

// Null until use_texts is called. It holds an address and not a copy, so the table must stay alive
// for as long as texts can be looked up.
std::atomic<const TextTable*> g_table{nullptr};

std::size_t index_of(Text id) {
  return static_cast<std::size_t>(id);
}

}  // namespace

int text_slots(Text id) {
  // An id outside the list, such as one cast from a stray number, gets 0 slots instead of a read
  // past the end of the array.
  return index_of(id) < kTextCount ? kTexts[index_of(id)].slots : 0;
}

std::string_view text_name(Text id) {
  return index_of(id) < kTextCount ? kTexts[index_of(id)].name : std::string_view("?");
}

void use_texts(const TextTable& table) {
  // The release pairs with the acquire in text: a thread that sees the new address also sees the
  // contents written to the table before this call. Calling again switches later lookups to the
  // new table.
  g_table.store(&table, std::memory_order_release);
}

std::string_view text(Text id) {
  const TextTable* table = g_table.load(std::memory_order_acquire);
  // With no table, MenuCopy comes back as its own name, which is still readable. An id out of
  // range ends up as a question mark through text_name, so the index below stays within the table.
  if (table == nullptr || index_of(id) >= kTextCount) return text_name(id);
  return (*table)[index_of(id)];
}

// Replaces the {} marks from left to right with the values in order. Given the pattern "{} of {}",
// the values 3 and 7 make "3 of 7", while 3 alone makes "3 of " because a mark without a value is
// dropped. Surplus values are ignored.
std::string filled(Text id, std::initializer_list<std::string_view> values) {
  std::string_view pattern = text(id);
  std::string out;
  out.reserve(pattern.size() + 32);
  const std::string_view* next = values.begin();
  std::size_t from = 0;
  for (std::size_t at = pattern.find("{}"); at != std::string_view::npos;
       at = pattern.find("{}", from)) {
    out.append(pattern.substr(from, at - from));
    if (next != values.end()) out.append(*next++);
    // The search goes on in the pattern, past the mark and not in the output, so a value that
    // itself contains {} is copied as it is and takes no further value.
    from = at + 2;
  }
  // When the pattern ends in a mark, from equals its size; substr accepts that and gives an empty
  // view.
  out.append(pattern.substr(from));
  return out;
}

}  // namespace pravela::shell
