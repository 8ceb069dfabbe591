/*
 * Converts text between UTF-8 and UTF-16 and builds on that to read the command line and to word
 * system errors. The error functions lead into one another: last_error_text and hresult_text both
 * end in error_text, which asks the system for a message and falls back to the number.
 */
#include "common/wide.hpp"

#include <shellapi.h>

#include <cstdio>
#include <memory>

namespace pravela::shell::windows {

std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures. With an explicit length no terminator is expected or counted, so
  // the string gets exactly the converted characters.
  int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
  return wide;
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::vector<std::string> command_line_arguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  // On failure the list is empty, without even the program path.
  if (arguments == nullptr) return result;
  for (int i = 0; i < count; ++i) result.push_back(to_utf8(arguments[i]));
  // The array and its strings are one allocation, freed once after the copies are made.
  LocalFree(arguments);
  return result;
}

std::string error_text(DWORD code) {
  LPWSTR buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) {
    text = to_utf8(std::wstring_view(buffer, length));
    // System messages end in a full stop and a line break; "Access is denied.\r\n" becomes "Access
    // is denied", ready to stand inside a longer message.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
      text.pop_back();
    }
  }
  if (buffer != nullptr) LocalFree(buffer);
  if (text.empty()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    text = std::string("error ") + hex;
  }
  return text;
}

std::string hresult_text(HRESULT result) {
  return error_text(static_cast<DWORD>(result));
}

std::string last_error_text(std::string_view what) {
  // Read first, because the allocations and calls that follow may change the last error.
  DWORD code = GetLastError();
  return std::string(what) + ": " + error_text(code);
}

}  // namespace pravela::shell::windows
