// Text at the Win32 boundary: the program speaks UTF-8, Windows UTF-16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace pravela::shell::windows {

// Invalid sequences become U+FFFD both ways; nothing is dropped silently.
std::wstring to_wide(std::string_view text);
std::string to_utf8(std::wstring_view text);

// Copies text into a fixed Win32 field (a tooltip, a balloon's title), cut to fit on a character
// boundary: never half of a surrogate pair.
template <std::size_t N>
void copy_to_field(wchar_t (&field)[N], std::string_view text) {
  std::wstring wide = to_wide(text);
  std::size_t length = wide.size() < N - 1 ? wide.size() : N - 1;
  if (length < wide.size() && length > 0 && IS_HIGH_SURROGATE(wide[length - 1])) --length;
  wide.copy(field, length);
  field[length] = L'\0';
}

// This process's command line as the program sees it (the program path first), read from the
// wide command line: the narrow one loses every character outside the system code page.
std::vector<std::string> command_line_arguments();

// The system's own text for an error code, or the code in hexadecimal when it has none.
std::string error_text(DWORD code);
std::string hresult_text(HRESULT result);
// The last error of the calling thread, named after what failed: "what: text".
std::string last_error_text(std::string_view what);

}  // namespace pravela::shell::windows
