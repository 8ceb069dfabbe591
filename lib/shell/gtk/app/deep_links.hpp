// The deep-link component is shared by every shell (pravela/shell/deep_links.hpp).
#pragma once

#include "pravela/shell/deep_links.hpp"

namespace pravela::shell::gtk {

using shell::DeepLinks;

}  // namespace pravela::shell::gtk
