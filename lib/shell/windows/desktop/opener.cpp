#include "desktop/opener.hpp"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <thread>

#include "common/wide.hpp"
#include "pravela/shell/rules/desktop/handler_address.hpp"

namespace pravela::shell::windows {
namespace {

std::string scheme_of(const std::string& url) {
  std::size_t colon = url.find(':');
  return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

// The calling thread's launch; COM for it, as the shell's handlers may need it.
Status launch(const std::string& url) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring target = to_wide(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Synchronous within this call, and no dialog of the system's: the caller reports failures.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  BOOL done = ShellExecuteExW(&info);
  DWORD code = done ? ERROR_SUCCESS : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (done) return {};
  if (code == ERROR_NO_ASSOCIATION || code == ERROR_FILE_NOT_FOUND) {
    return fail("no application is set to open \"" + scheme_of(url) + ":\" addresses (" +
                error_text(code) + ")");
  }
  return fail(error_text(code));
}

}  // namespace

Status open_with_default_handler(UiThread& ui, std::string_view url) {
  if (url.empty()) return fail("the address is empty");
  // The handler gets the address as one argument, whatever its command line or shell.
  std::string text = address_for_handler(url);
  if (scheme_of(text).empty()) return fail("\"" + text + "\" is not an absolute address");
  if (!ui.is_current()) return launch(text);
  std::thread([text] { ignore(launch(text)); }).detach();
  return {};
}

}  // namespace pravela::shell::windows
