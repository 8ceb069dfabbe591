// ICU linked into the program, as Linux distributions ship it.
#include "icu_uts46.hpp"

namespace pravela::url::detail {

const IcuUts46* icu_uts46() {
  static constexpr IcuUts46 functions{&uidna_openUTS46, &uidna_close, &uidna_nameToASCII_UTF8};
  return &functions;
}

}  // namespace pravela::url::detail
