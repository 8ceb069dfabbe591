// The deep-link component's rules, shared by every shell: which command line carries a deep
// link, and the announcement text the program receives for later ones.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pravela/url/url.hpp"

namespace pravela::shell {

// A command line carries a deep link when it holds exactly the program path and one more
// argument, and that argument parses as an absolute URL of one of the schemes.
std::optional<url::Url> recognise_deep_link(std::span<const std::string> argv,
                                            std::span<const std::string> schemes);

// The announcement of later deep links: a JSON array of the URLs' serializations.
std::string deep_link_announcement(const std::vector<url::Url>& urls);

}  // namespace pravela::shell
