// The window-placement file on disk, on Windows: read with the same limits as everywhere (a small
// regular file or nothing), written through a temporary file that replaces the old one only once
// it is complete and flushed. What it holds is shared (pravela/shell/rules/window/placement.hpp).
#pragma once

#include <string>
#include <vector>

#include "desktop/own_files.hpp"  // remove_interrupted_writes, for the placement's users
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell::windows {

// A missing, unreadable, oversized or malformed file, or anything but a plain file, gives no
// entries.
PlacementMap read_placement_file(const std::wstring& path);
// Creates the folder.
Status write_placement_file(const std::wstring& path, const PlacementMap& entries);

// The monitors connected now, in physical pixels (the process is per-monitor DPI aware).
std::vector<MonitorArea> connected_monitors();

}  // namespace pravela::shell::windows
