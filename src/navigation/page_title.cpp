/*
 * Passes a page's title on to its window and drops the result.
 */
#include "navigation/page_title.hpp"

namespace pravela::navigation {

void follow_page_title(shell::Window& window, std::string_view title) {
  shell::ignore(window.set_title(title));
}

}  // namespace pravela::navigation
