#include "web/permission_dialog.hpp"

#include <commctrl.h>

#include <string>

#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

constexpr int kAllowButton = 100;
constexpr int kDenyButton = 101;

// The labels carry no accelerator of their own: "&" would mark one.
std::wstring button_text(const std::string& label) {
  std::wstring text;
  for (wchar_t c : to_wide(label)) {
    text += c;
    if (c == L'&') text += L'&';
  }
  return text;
}

// Task dialogs come with the common controls of version 6, which the program's manifest asks for;
// looked up rather than linked, so that a process without that manifest still starts (and asks
// nothing: refused this time).
using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

TaskDialogFunction task_dialog() {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  if (controls == nullptr)
    controls = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (controls == nullptr) return nullptr;
  return reinterpret_cast<TaskDialogFunction>(
      reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

}  // namespace

std::optional<PermissionAnswer> ask_permission(HWND owner, const PermissionQuestion& question) {
  const std::wstring title = to_wide(question.title);
  const std::wstring text = to_wide(question.text);
  const std::wstring kept = to_wide(question.kept);
  const std::wstring deny = button_text(question.deny_label);
  const std::wstring allow = button_text(question.allow_label);
  const TASKDIALOG_BUTTON buttons[] = {{kDenyButton, deny.c_str()}, {kAllowButton, allow.c_str()}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_INFORMATION_ICON;
  config.pszMainInstruction = text.c_str();
  config.pszContent = kept.c_str();
  config.cButtons = 2;
  config.pButtons = buttons;
  // The safe answer is the one a stray Enter gives.
  config.nDefaultButton = kDenyButton;
  TaskDialogFunction show = task_dialog();
  int pressed = 0;
  if (show == nullptr || FAILED(show(&config, &pressed, nullptr, nullptr))) return std::nullopt;
  if (pressed == kAllowButton) return PermissionAnswer::Allow;
  if (pressed == kDenyButton) return PermissionAnswer::Deny;
  return std::nullopt;  // closed: refused this time, asked again next time
}

}  // namespace pravela::shell::windows
