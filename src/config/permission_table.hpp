// The permission table of this build: compiled from the capability sources (capabilities/) when
// the program is built, for this build's site hosts, and handed to the shell once at start.
#pragma once

#include <span>
#include <string_view>

#include "pravela/shell/plumbing/permissions.hpp"

namespace pravela::config {

shell::PermissionTable permission_table();

namespace detail {

// One grant as the capability compiler writes it into the generated source.
struct GrantSource {
  std::string_view command;
  std::string_view window;
  std::string_view webview;
  bool local;
  std::string_view page;  // a URL pattern the compiler has already checked
};

shell::PermissionTable assemble_permission_table(std::span<const GrantSource> allowed,
                                                 std::span<const GrantSource> denied);

}  // namespace detail
}  // namespace pravela::config
