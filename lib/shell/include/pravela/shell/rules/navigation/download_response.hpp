// Which responses are saved as downloads rather than shown in the window.
#pragma once

#include <string_view>

namespace pravela::shell {

// A response is saved when the engine cannot show its type, or when the site asks for it to be
// saved: its Content-Disposition (as received; empty when absent) is of the type "attachment",
// whatever its parameters and letter case.
bool becomes_download(bool engine_shows_type, std::string_view content_disposition);

}  // namespace pravela::shell
