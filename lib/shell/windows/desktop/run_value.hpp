// Starting with the user's session on Windows: a value named after the program's identifier
// under the user's own Run key, which the shell reads at every log-on.
#pragma once

#include <string>

#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RunValue {
 public:
  explicit RunValue(const std::string& identifier);

  // Whether the value is there.
  Result<bool> enabled() const;
  // Writes the value (the running program's path with the login option) or removes it.
  Status set_enabled(bool on) const;

 private:
  std::wstring name_;
};

}  // namespace pravela::shell::windows
