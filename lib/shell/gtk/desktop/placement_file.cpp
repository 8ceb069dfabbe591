#include "desktop/placement_file.hpp"
#include "pravela/shell/rules/window/placement.hpp"

#include <cstddef>

namespace pravela::shell::gtk {
namespace {}  // namespace

PlacementMap read_placement_file(const std::string& path) {
  // Anything but a small regular file counts as no entry, as a corrupt one does.
  return parse_placement(read_small_file(path, kMaxPlacementFileSize));
}

Status write_placement_file(const std::string& path, const PlacementMap& entries) {
  return write_file_atomically(path, serialize_placement(entries));
}

}  // namespace pravela::shell::gtk
