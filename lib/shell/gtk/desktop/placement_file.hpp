// The window-placement file on disk: read, written atomically, and cleared of interrupted writes.
// What it holds and how a remembered entry is applied are shared (pravela/shell/rules/window/placement.hpp).
#pragma once

#include <string>

#include "common/config_file.hpp"  // remove_interrupted_writes
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell::gtk {

// A missing, unreadable, oversized or malformed file gives no entries.
PlacementMap read_placement_file(const std::string& path);
// Through a temporary file in the same folder, flushed to disk and renamed over the old one,
// so that a crash or a full disk never leaves a torn file. Creates the folder.
Status write_placement_file(const std::string& path, const PlacementMap& entries);

}  // namespace pravela::shell::gtk
