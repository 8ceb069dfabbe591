// The window-placement file on disk, on Windows: read with the same limits as everywhere (a small
// regular file or nothing), written through a temporary file that replaces the old one only once
// it is complete and flushed. What it holds is shared (pravela/shell/rules/window/placement.hpp).
#pragma once

#include <string>
#include <vector>

#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell::windows {

// A missing, unreadable, oversized or malformed file, or anything but a plain file, gives no
// entries.
PlacementMap read_placement_file(const std::wstring& path);
// Creates the folder.
Status write_placement_file(const std::wstring& path, const PlacementMap& entries);
// Removes the temporary files of writes that were cut short: plain files named after the file
// plus ".tmp" and eight hexadecimal digits, in its folder.
void remove_interrupted_writes(const std::wstring& path);

// The monitors connected now, in physical pixels (the process is per-monitor DPI aware).
std::vector<MonitorArea> connected_monitors();

}  // namespace pravela::shell::windows
