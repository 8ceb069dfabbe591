// Which panel page a deep link of the application scheme leads to.
#pragma once

#include <optional>
#include <span>

#include "pravela/url/url.hpp"

namespace pravela::core {

// The panel address the last qualifying link leads to, or nothing. A link qualifies when it is
// pravela://panel (host compared as written, no user, password or port); its path goes under
// the panel URL's path, its query comes along, its fragment does not. A link whose joined path
// would leave the panel's path, or whose result is not on the panel's origin, leads nowhere.
std::optional<url::Url> deep_link_target(std::span<const url::Url> links,
                                         const url::Url& panel_url);

}  // namespace pravela::core
