// libFuzzer target for the names downloads get: the input is the name a server or page
// suggests. Invariants of the name made from it, and of its numbered alternatives:
//  - one path component: not empty, not "." or "..", no "/" or NUL;
//  - valid UTF-8, without control characters;
//  - within the file system's 255 bytes;
//  - a name that is already safe and short is kept as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glib.h>

#include "fuzz_input.hpp"
#include "pravela/shell/rules/desktop/download_names.hpp"

namespace pravela {
namespace {

using fuzz::check;

constexpr std::size_t kFileSystemNameBytes = 255;

void check_component(const std::string& name, std::string_view suggested) {
  check(!name.empty() && name != "." && name != "..", "not a file name", suggested, name);
  check(name.find('/') == std::string::npos && name.find('\0') == std::string::npos,
        "more than one path component", suggested, name);
  check(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr), "not UTF-8",
        suggested, name);
  for (unsigned char c : name)
    check(c >= 0x20 && c != 0x7f, "a control character", suggested, name);
  check(name.size() <= kFileSystemNameBytes, "longer than a file name may be", suggested, name);
}

bool plainly_safe(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == ' ' || name.front() == '.') return false;
  if (name.back() == ' ' || name.back() == '.') return false;
  for (unsigned char c : name) {
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '.' &&
        c != '-' && c != '_' && c != ' ') {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  const std::string_view suggested(reinterpret_cast<const char*>(data), size);
  const std::string name = shell::safe_file_name(suggested);
  check_component(name, suggested);
  if (plainly_safe(suggested)) check(name == suggested, "a safe name changed", suggested, name);
  check_component(shell::safe_file_name(name), name);
  for (unsigned n : {1U, 10U, 9999U}) check_component(shell::numbered_name(name, n), name);
  return 0;
}
