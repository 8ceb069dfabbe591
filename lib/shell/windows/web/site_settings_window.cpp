/*
 * Shows the kept site permissions in a single modeless dialog where each answer can be changed or
 * forgotten. The state lives in `g_settings`: build_window makes an empty dialog and sets the
 * state up, then fill() creates the rows from the SitePermissionFile. Control ids encode the row,
 * so on_row can find the setting behind a notification and write the change at once. Forgetting
 * posts kRefill, which builds the rows anew, and WM_DESTROY resets the state for the next opening.
 * The message loop has to offer its messages to route_site_settings_keys for the dialog keys to
 * work.
 */
#include "web/site_settings_window.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "common/dpi.hpp"
#include "common/wide.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "pravela/shell/texts.hpp"
#include "web/site_permission_file.hpp"

namespace pravela::shell::windows {
namespace {

// Posted rather than done in place: a row's "Esquecer" is destroyed by the refill.
constexpr UINT kRefill = WM_APP + 1;
// Row r uses 1000 + 2r for the choice and 1000 + 2r + 1 for the button: row 3 has 1006 and 1007.
// The base keeps them clear of IDOK and IDCANCEL.
constexpr int kFirstRowId = 1000;  // a row's answer choice, then its "Esquecer"
// These are list positions, so they must match the order in which add_answer_choice adds the
// items.
constexpr int kAllowItem = 0;
constexpr int kDenyItem = 1;

// Logical pixels, scaled to the window's DPI.
constexpr int kMargin = 12;
constexpr int kClientWidth = 584;
constexpr int kIntroHeight = 48;
constexpr int kRowHeight = 30;
constexpr int kControlHeight = 24;
constexpr int kSiteX = 12, kSiteWidth = 200;
constexpr int kKindX = 220, kKindWidth = 140;
constexpr int kAnswerX = 368, kAnswerWidth = 110;
// The last column ends at 486 + 86 = 572, which is kClientWidth less kMargin, level with the right
// edge of "Fechar".
constexpr int kForgetX = 486, kForgetWidth = 86;
constexpr int kCloseWidth = 90;
constexpr int kFontPoints = 9;

// `shown` must stay in step with the rows on screen, because on_row indexes it by the row number
// taken from a control's id.
struct SettingsWindow {
  HWND window = nullptr;
  HFONT font = nullptr;
  UINT dpi = kDefaultDpi;
  std::string identifier;
  std::vector<SiteSetting> shown;  // row i's setting
  std::vector<HWND> rows;          // every control the refill replaces
};

// The one open window; `window` is null when closed.
SettingsWindow g_settings;

int scaled(int logical) {
  return to_physical(logical, g_settings.dpi);
}

// A Win32 label: "&" doubled, the mnemonic's "_" made "&".
std::wstring control_text(std::string_view label) {
  std::wstring result;
  bool mnemonic_given = false;
  for (wchar_t c : to_wide(std::string(label))) {
    if (c == L'&') {
      result += L"&&";
    } else if (c == L'_' && !mnemonic_given) {
      // Only the first "_" marks the mnemonic, a later one stays text: "_A_b & c" becomes "&A_b &&
      // c".
      result += L'&';
      mnemonic_given = true;
    } else {
      result += c;
    }
  }
  return result;
}

// Reads the window, DPI and font from `g_settings`, so those must be set before the first control
// is made. `logical` holds edges, not a size, in unscaled pixels.
HWND add_control(const wchar_t* control_class, const std::wstring& label, DWORD style, int id,
                 RECT logical) {
  HWND control = CreateWindowExW(
      0, control_class, label.c_str(), WS_CHILD | WS_VISIBLE | style, scaled(logical.left),
      scaled(logical.top), scaled(logical.right - logical.left),
      scaled(logical.bottom - logical.top), g_settings.window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control != nullptr) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_settings.font), FALSE);
  }
  return control;
}

// Records the control for the next refill to destroy; one that could not be made is left out, so
// `rows` holds no null.
void add_row_control(const wchar_t* control_class, const std::wstring& label, DWORD style, int id,
                     RECT logical) {
  if (HWND control = add_control(control_class, label, style, id, logical)) {
    g_settings.rows.push_back(control);
  }
}

void add_label(std::string_view label, int x, int y, int width) {
  // SS_NOPREFIX shows "&" as it is, so the text needs no doubling through control_text. The 4
  // pixels lower the text towards the middle of the taller controls beside it.
  add_row_control(L"STATIC", to_wide(std::string(label)), SS_NOPREFIX | SS_LEFT | SS_ENDELLIPSIS,
                  -1, {x, y + 4, x + width, y + kControlHeight});
}

void add_answer_choice(std::size_t row, PermissionAnswer answer, int y) {
  const int id = kFirstRowId + static_cast<int>(2 * row);
  // A combo box's height includes its dropped list: 4 * 24 = 96 logical pixels leave room for the
  // items below the closed field.
  add_row_control(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, id,
                  {kAnswerX, y, kAnswerX + kAnswerWidth, y + 4 * kControlHeight});
  HWND choice = GetDlgItem(g_settings.window, id);
  if (choice == nullptr) return;
  for (PermissionAnswer item : {PermissionAnswer::Allow, PermissionAnswer::Deny}) {
    std::wstring label = to_wide(std::string(answer_label(item)));
    SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
  }
  // Selecting by message sends no CBN_SELCHANGE, so filling the window does not write the file.
  SendMessageW(choice, CB_SETCURSEL, answer == PermissionAnswer::Allow ? kAllowItem : kDenyItem, 0);
}

// The rows under the intro, then "Fechar" (last, so that Tab reaches it after the rows); the
// window's height follows the rows.
void fill() {
  // The old controls go first, since the new ones reuse their ids and GetDlgItem must find the new
  // ones.
  for (HWND control : g_settings.rows) DestroyWindow(control);
  g_settings.rows.clear();
  g_settings.shown = SitePermissionFile::of(g_settings.identifier).settings();
  // `y` runs down in logical pixels. With two settings the headings are at 60, the rows at 90 and
  // 120, "Fechar" at 150 + 12 = 162, and the client height is 162 + 24 + 12 = 198.
  int y = kMargin + kIntroHeight;
  if (g_settings.shown.empty()) {
    add_label(text(Text::SiteSettingsNothingKept), kMargin, y, kClientWidth - 2 * kMargin);
    y += kRowHeight;
  } else {
    add_label(text(Text::SiteSettingsSite), kSiteX, y, kSiteWidth);
    add_label(text(Text::SiteSettingsKind), kKindX, y, kKindWidth);
    add_label(text(Text::SiteSettingsAnswer), kAnswerX, y, kAnswerWidth);
    y += kRowHeight;
    for (std::size_t row = 0; row < g_settings.shown.size(); ++row) {
      const SiteSetting& setting = g_settings.shown[row];
      add_label(site_label(setting.site), kSiteX, y, kSiteWidth);
      add_label(permission_label(setting.kind), kKindX, y, kKindWidth);
      add_answer_choice(row, setting.answer, y);
      add_row_control(L"BUTTON", control_text(text(Text::SiteSettingsForget)),
                      BS_PUSHBUTTON | WS_TABSTOP, kFirstRowId + static_cast<int>(2 * row) + 1,
                      {kForgetX, y, kForgetX + kForgetWidth, y + kControlHeight});
      y += kRowHeight;
    }
  }
  y += kMargin;
  const int close_x = kClientWidth - kMargin - kCloseWidth;
  add_row_control(L"BUTTON", control_text(text(Text::SiteSettingsClose)),
                  BS_DEFPUSHBUTTON | WS_TABSTOP, IDCANCEL,
                  {close_x, y, close_x + kCloseWidth, y + kControlHeight});
  RECT frame{0, 0, scaled(kClientWidth), scaled(y + kControlHeight + kMargin)};
  // Grows the client size to the outer size that SetWindowPos expects. The left and top edges may
  // turn negative, so the size is taken from differences.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(g_settings.window, GWL_STYLE)),
                     FALSE, static_cast<DWORD>(GetWindowLongPtrW(g_settings.window, GWL_EXSTYLE)));
  SetWindowPos(g_settings.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The keyboard starts at the first answer, else at "Fechar".
  HWND first = g_settings.shown.empty() ? GetDlgItem(g_settings.window, IDCANCEL)
                                        : GetDlgItem(g_settings.window, kFirstRowId);
  // WM_NEXTDLGCTL, unlike a bare SetFocus, also keeps the dialog's default button in step with the
  // focus.
  if (first != nullptr) {
    SendMessageW(g_settings.window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  }
}

// A row's control: its answer choice changed or its "Esquecer" pressed.
void on_row(int id, WORD notification) {
  // Expects an id of at least kFirstRowId, which on_message checks. Id 1007 gives 7 / 2 = row 3,
  // and the odd remainder means its button.
  const std::size_t row = static_cast<std::size_t>(id - kFirstRowId) / 2;
  if (row >= g_settings.shown.size()) return;
  const SiteSetting& setting = g_settings.shown[row];
  SitePermissionFile& file = SitePermissionFile::of(g_settings.identifier);
  const bool is_choice = (id - kFirstRowId) % 2 == 0;
  if (is_choice && notification == CBN_SELCHANGE) {
    LRESULT item = SendMessageW(GetDlgItem(g_settings.window, id), CB_GETCURSEL, 0, 0);
    if (item == CB_ERR) return;
    // `shown` keeps the old answer until the next fill; that does no harm here, as only the site
    // and kind are read from it.
    file.remember(setting.site, setting.kind,
                  item == kAllowItem ? PermissionAnswer::Allow : PermissionAnswer::Deny);
  } else if (!is_choice && notification == BN_CLICKED) {
    file.forget(setting.site, setting.kind);
    PostMessageW(g_settings.window, kRefill, 0, 0);
  }
}

INT_PTR on_message(HWND window, UINT message, WPARAM wparam) {
  switch (message) {
    // Arrives while the dialog is still being created, before build_window has stored the handle,
    // so the controls cannot be added here.
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // Esc, Enter (no answer waits for it) and "Fechar" close the window.
      if (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDOK) {
        DestroyWindow(window);
      } else if (LOWORD(wparam) >= kFirstRowId) {
        on_row(LOWORD(wparam), HIWORD(wparam));
      }
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return TRUE;
    case kRefill:
      fill();
      return TRUE;
    case WM_DESTROY:
      if (g_settings.font != nullptr) DeleteObject(g_settings.font);
      // The child controls are destroyed with their parent, so their handles are simply dropped.
      // The null `window` stops the key routing and makes the next show build a new window.
      g_settings = SettingsWindow{};
      return TRUE;
    default:
      return FALSE;
  }
}

// An exception leaving a noexcept callback would end the program, so the handler runs inside
// guarded, with FALSE given as the fallback.
INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM) noexcept {
  return guarded([&] { return on_message(window, message, wparam); }, INT_PTR{FALSE});
}

// A dialog of no controls, sized and filled once it is made: the dialog manager gives it the
// keyboard handling of dialogs, and tools that find a program's dialogs find it.
struct alignas(4) EmptyDialog {
  // The dialog manager reads the three words straight after the header, so their order is fixed:
  // no menu, the standard dialog class, an empty title. The template itself must be aligned to
  // four bytes.
  DLGTEMPLATE frame;
  WORD menu = 0;
  WORD window_class = 0;
  WORD title = 0;
};

// Makes the dialog without WS_VISIBLE, so it stays hidden while it is filled and placed. It has no
// owner, and WS_EX_APPWINDOW gives it a taskbar button.
HWND make_window() {
  EmptyDialog dialog{};
  dialog.frame.style =
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_CENTER;
  dialog.frame.dwExtendedStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialog.frame, nullptr, procedure,
                                    0);
}

bool build_window(const std::string& identifier) {
  HWND window = make_window();
  if (window == nullptr) return false;
  // The handle, DPI and font come before the first add_control, which reads them.
  g_settings.window = window;
  g_settings.identifier = identifier;
  g_settings.dpi = dpi_of(window);
  // A negative height asks for the character height: 9 points at 96 DPI give -12, at 144 DPI -18.
  g_settings.font = CreateFontW(-MulDiv(kFontPoints, static_cast<int>(g_settings.dpi), 72), 0, 0, 0,
                                FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  SetWindowTextW(window, to_wide(std::string(text(Text::SiteSettingsTitle))).c_str());
  // Made with add_control and not recorded in `rows`, so the intro survives each refill.
  add_control(L"STATIC", to_wide(std::string(text(Text::SiteSettingsIntro))), SS_NOPREFIX | SS_LEFT,
              -1, {kMargin, kMargin, kClientWidth - kMargin, kMargin + kIntroHeight - 8});
  fill();
  // Centred again now that it has its size.
  RECT frame{};
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // Half of the free space goes on each side: a frame 600 wide in a work area from 0 to 1920
  // starts at 660. Without monitor data the window stays where it is.
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    const RECT& work = monitor.rcWork;
    SetWindowPos(window, nullptr,
                 work.left + (work.right - work.left - (frame.right - frame.left)) / 2,
                 work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

}  // namespace

// Opens the window or brings the open one forward; an open window keeps the identifier it was
// built with.
Status show_site_settings_window(const std::string& identifier) {
  if (g_settings.window == nullptr) {
    if (!build_window(identifier)) {
      return fail("the site settings window could not be made (error " +
                  std::to_string(GetLastError()) + ")");
    }
  } else {
    // A page's question may have added or changed an answer since the rows were made.
    fill();
  }
  // SW_SHOW alone would leave a minimized window minimized.
  if (IsIconic(g_settings.window)) ShowWindow(g_settings.window, SW_RESTORE);
  ShowWindow(g_settings.window, SW_SHOW);
  SetForegroundWindow(g_settings.window);
  return {};
}

// True means the dialog has handled the message, and the caller must not translate or dispatch it
// again.
bool route_site_settings_keys(MSG& message) {
  return g_settings.window != nullptr && IsDialogMessageW(g_settings.window, &message);
}

}  // namespace pravela::shell::windows
