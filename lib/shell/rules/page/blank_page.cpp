#include "pravela/shell/rules/page/blank_page.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace pravela::shell {

const url::Url& blank_page() {
  static const url::Url blank = [] {
    std::optional<url::Url> parsed = url::parse("about:blank");
    if (!parsed) {
      // The URL library's own tests read this address; a build whose parser cannot has nothing
      // sound to run on, and no window could be made without it.
      std::fputs("pravela: the URL parser refuses about:blank\n", stderr);
      std::abort();
    }
    return *std::move(parsed);
  }();
  return blank;
}

}  // namespace pravela::shell
