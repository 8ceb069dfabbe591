// Deep links that arrive while the program runs: a second launch with pravela://panel/… as its
// one argument, announced by the shell as a JSON array of URL strings.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pravela/shell/app.hpp"
#include "pravela/url/url.hpp"

namespace pravela::core {

// The URLs of an announcement, or nothing when it is not a JSON array of strings that all
// parse as URLs: such an announcement is ignored as a whole.
std::optional<std::vector<url::Url>> read_deep_link_announcement(std::string_view payload_json);

// Shows the announced links' panel target in the main window; anything else is ignored.
void handle_deep_link_announcement(shell::App& app, std::string_view payload_json,
                                   const url::Url& panel_url);

// For the rest of the run, every announcement goes to handle_deep_link_announcement.
void subscribe_to_deep_links(shell::App& app, const url::Url& panel_url);

}  // namespace pravela::core
