// The folders that hold the sites' data (cookies with the panel's login, local storage, caches)
// are the user's alone, as a browser's profile is. Only what the program itself uses is touched:
// the data folder may be a link to a shared folder whose other content is not the program's.
#pragma once

#include <string>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

// At each start, quickly: creates `folder` (and missing parents) 0700, or takes group and other
// access from it when it exists, and does the same for its subfolder `engine` (created when
// missing, so the engine's first files are private too). A `folder` that is a symbolic link is
// tightened where it leads; nothing else inside it is looked at, and an `engine` that is a link
// is left alone. Fails with the path and the reason.
Status make_private_folder(const std::string& folder, const std::string& engine);

// Once per folder, off the UI thread: takes group and other access from everything below
// `folder`/`engine` that an older version left open, then leaves a mark in `folder` so that
// later starts skip the walk (the folders above already keep others out). Links are neither
// followed nor changed, and the walk stays on the engine folder's file system. Fails with the
// path and the reason, and leaves no mark then, so the next start tries again.
Status tighten_older_content_once(const std::string& folder, const std::string& engine);

}  // namespace pravela::shell::gtk
