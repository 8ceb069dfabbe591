// The three ICU functions domain to ASCII calls, reached the platform's way: linked on Linux
// (icu_linked.cpp), loaded at run time from Windows' own ICU (icu_windows.cpp).
#pragma once

#include <unicode/uidna.h>

namespace pravela::url::detail {

struct IcuUts46 {
  decltype(&uidna_openUTS46) open;
  decltype(&uidna_close) close;
  decltype(&uidna_nameToASCII_UTF8) name_to_ascii;
};

// Null when the system has no usable ICU; every domain that needs UTS #46 is then refused.
const IcuUts46* icu_uts46();

}  // namespace pravela::url::detail
