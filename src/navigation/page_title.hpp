// Windows whose title is the title of the page they show.
#pragma once

#include <string_view>

#include "pravela/shell/window.hpp"

namespace pravela::navigation {

// The document-title hook of the backoffice and popup windows: the window takes the page's
// title. A title that cannot be set leaves the old one.
void follow_page_title(shell::Window& window, std::string_view title);

}  // namespace pravela::navigation
