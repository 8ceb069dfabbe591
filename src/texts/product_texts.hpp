// Pravela's own words for everything the shell shows: the failure page, a page's dialogs, the
// permission question, the site settings window, the context menu and the find bar.
#pragma once

#include "pravela/shell/texts.hpp"

namespace pravela::texts {

const shell::TextTable& product_texts();

}  // namespace pravela::texts
