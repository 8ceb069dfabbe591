// Windows' own ICU: icu.dll since Windows 10 1903, icuuc.dll in the releases before it. Both
// export ICU's C functions without the version suffix, and both come only from System32, so a
// DLL dropped beside the program or in the working folder is never the one that answers.
#include <windows.h>

#include <optional>

#include "icu_uts46.hpp"

namespace pravela::url::detail {
namespace {

template <typename Function>
bool find_function(HMODULE library, const char* name, Function& out) {
  const FARPROC address = GetProcAddress(library, name);
  if (address == nullptr) return false;
  // Through the generic function type: a direct cast between two function types warns.
  out = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return true;
}

std::optional<IcuUts46> load(const wchar_t* file) {
  const HMODULE library = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return std::nullopt;
  IcuUts46 functions{};
  if (find_function(library, "uidna_openUTS46", functions.open) &&
      find_function(library, "uidna_close", functions.close) &&
      find_function(library, "uidna_nameToASCII_UTF8", functions.name_to_ascii)) {
    return functions;  // the library stays loaded for the life of the process
  }
  FreeLibrary(library);
  return std::nullopt;
}

}  // namespace

const IcuUts46* icu_uts46() {
  static const std::optional<IcuUts46> functions = [] {
    std::optional<IcuUts46> found = load(L"icu.dll");
    return found ? found : load(L"icuuc.dll");
  }();
  return functions ? &*functions : nullptr;
}

}  // namespace pravela::url::detail
