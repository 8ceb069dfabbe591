/*
 * Turns starting at login on and off by writing or deleting one registry value. The registry holds
 * the whole state and nothing is cached, so each call sees changes made elsewhere. The stored
 * command holds the path of the program that wrote it; enabled does not compare it with the
 * running one.
 */
#include "desktop/run_value.hpp"

#include <vector>

#include <windows.h>

#include "common/wide.hpp"
#include "pravela/shell/rules/desktop/start_at_login.hpp"

namespace pravela::shell::windows {
namespace {

// The program's own file: a path longer than MAX_PATH comes back cut, so the buffer grows
// until it fits.
Result<std::wstring> running_program() {
  // The sizes tried are 260, 520, 1040, 2080, 4160 and 8320 units. A cut path returns the full
  // buffer size, so only a smaller length proves that it fitted.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int tries = 0; tries < 6; ++tries) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return fail(last_error_text("the program's path"));
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
  return fail("the program's path is too long");
}

}  // namespace

RunValue::RunValue(const std::string& identifier) : name_(to_wide(identifier)) {}

Result<bool> RunValue::enabled() const {
  // Without a buffer this asks only for existence and type; a value that is not text is a failure,
  // not false.
  LONG status =
      RegGetValueW(HKEY_CURRENT_USER, kRunKey, name_.c_str(),
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) return true;
  if (status == ERROR_FILE_NOT_FOUND) return false;
  return fail("the Run value: " + error_text(static_cast<DWORD>(status)));
}

Status RunValue::set_enabled(bool on) const {
  if (!on) {
    LONG status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name_.c_str());
    // A value already gone is what was asked for.
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return {};
    return fail("cannot remove the Run value: " + error_text(static_cast<DWORD>(status)));
  }
  Result<std::wstring> program = running_program();
  if (!program) return failure_of(program);
  std::wstring command = to_wide(run_value_command(to_utf8(*program)));
  // REG_SZ data counts bytes with the terminator: 10 characters make 22.
  auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  LONG status =
      RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, name_.c_str(), REG_SZ, command.c_str(), bytes);
  if (status == ERROR_SUCCESS) return {};
  return fail("cannot write the Run value: " + error_text(static_cast<DWORD>(status)));
}

}  // namespace pravela::shell::windows
