/*
 * Reads the page's "url" argument, parses it, and passes it to the system's default handler if its
 * scheme is accepted and it asks for no local files. The checks and the handler work from the same
 * parsed URL, so what is opened is what was checked.
 */
#include "bridge/open_outside.hpp"

#include <algorithm>
#include <expected>
#include <optional>
#include <string>

#include "bridge/desktop_commands.hpp"
#include "config/outside_address.hpp"
#include "pravela/config/config.hpp"
#include "pravela/url/url.hpp"

namespace pravela::bridge {
namespace {

bool accepted_scheme(std::string_view scheme) {
  // Exact comparison is enough: the URL parser lower-cases schemes.
  if (scheme == "http" || scheme == "https") return true;
  return std::ranges::find(config::kOutsideSchemes, scheme) != config::kOutsideSchemes.end();
}

}  // namespace

shell::Status open_outside(shell::App& app, std::string_view url) {
  std::optional<url::Url> parsed = url::parse(url);
  if (!parsed) return shell::fail(std::string(kInvalidAddressText));
  std::string scheme = parsed->scheme();
  // An address that would have the handler attach local files is refused as its scheme is.
  if (!accepted_scheme(scheme) || config::asks_for_local_files(*parsed)) {
    return shell::fail(std::string(kRefusedSchemeText) + scheme + ":");
  }
  return app.open_with_default_handler(parsed->href());
}

shell::CommandReply OpenOutsideCommand::run(shell::App& app, const shell::CommandCall& call) {
  shell::Result<std::string> url = call.arguments.required_string("url");
  if (!url) return shell::failure_of(url);
  return reply_to_page(open_outside(app, *url));
}

}  // namespace pravela::bridge
