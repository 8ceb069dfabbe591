// The title-bar script, prepared for one window's origin.
#pragma once

#include <string>

#include "pravela/shell/error.hpp"
#include "pravela/url/url.hpp"

namespace pravela::navigation {

// The strip at the top of the page that acts as the title bar, in CSS pixels.
struct TitlebarArea {
  int x = 0;
  int height = 0;
};

// Windows here keep the system's title bar, so the page gets no strip of its own and the
// script stops before touching the page.
inline constexpr TitlebarArea kSystemTitlebar{};

// The embedded title-bar script with the window's origin and strip in place.
shell::Result<std::string> prepare_titlebar_script(const url::Origin& origin,
                                                   TitlebarArea area = kSystemTitlebar);

}  // namespace pravela::navigation
