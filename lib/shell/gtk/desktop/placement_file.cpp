#include "desktop/placement_file.hpp"

#include <cstddef>

namespace pravela::shell::gtk {
namespace {

// A placement file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxFileSize = 1 << 20;

}  // namespace

PlacementMap read_placement_file(const std::string& path) {
  // Anything but a small regular file counts as no entry, as a corrupt one does.
  return parse_placement(read_small_file(path, kMaxFileSize));
}

Status write_placement_file(const std::string& path, const PlacementMap& entries) {
  return write_file_atomically(path, serialize_placement(entries));
}

}  // namespace pravela::shell::gtk
