// The folders that hold the sites' data (cookies with the panel's login, local storage, caches)
// are the user's alone, as a browser's profile is.
#pragma once

#include <string>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

// Creates `folder` (and missing parents) 0700, or tightens it when it exists: the folder and
// every folder below it lose all group and other access, and so do the files in them. A
// `folder` that is a symbolic link is tightened where it leads; links below it are neither
// followed nor changed. Fails with the path and the reason.
Status make_private_folder(const std::string& folder);

}  // namespace pravela::shell::gtk
