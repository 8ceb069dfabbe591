// The empty page a window shows before it has anything else: a popup waiting for its opener, a
// download with no readable source. One value for the whole program, made once.
#pragma once

#include "pravela/url/url.hpp"

namespace pravela::shell {

// about:blank, parsed on first use.
const url::Url& blank_page();

}  // namespace pravela::shell
