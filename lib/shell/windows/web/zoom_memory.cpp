#include "web/zoom_memory.hpp"

#include <cmath>
#include <iostream>
#include <utility>

#include "common/wide.hpp"
#include "desktop/own_files.hpp"

namespace pravela::shell::windows {
namespace {

// A zoom file is a few dozen bytes; anything far larger is not one.
constexpr long long kMaxFileSize = 64 * 1024;

}  // namespace

ZoomMemory::ZoomMemory(std::wstring path) : path_(std::move(path)) {
  Result<std::string> text = read_own_file(path_, kMaxFileSize);
  Result<ZoomLevels> read = text ? parse_zoom_levels(*text) : failure_of(text);
  if (read) {
    levels_ = std::move(*read);
  } else {
    refused_ = true;
    std::cerr << "The zoom file " << to_utf8(path_) << " was not used (" << read.error().text
              << "): the windows open at 100 %, and the file is kept aside at the next change"
              << std::endl;
  }
  remove_interrupted_writes(path_);
}

double ZoomMemory::level(std::string_view label) const {
  auto found = levels_.find(label);
  return found != levels_.end() ? found->second : kDefaultZoom;
}

void ZoomMemory::remember(const std::string& label, double level) {
  auto found = levels_.find(label);
  const double before = found != levels_.end() ? found->second : kDefaultZoom;
  levels_[label] = level;
  if (std::abs(before - level) < 1e-9 && !refused_) return;  // nothing new to write
  if (refused_) {
    if (Status aside = keep_aside(path_); !aside) {
      std::cerr << "Cannot keep the unreadable zoom file aside (" << aside.error().text
                << "): the change holds until the program exits" << std::endl;
      return;
    }
    refused_ = false;
  }
  // The page keeps its zoom for this run either way; the user only loses it at the next start.
  if (Status saved = write_file_atomically(path_, serialize_zoom_levels(levels_)); !saved) {
    std::cerr << "Failed to save the zoom: " << saved.error().text << std::endl;
  }
}

}  // namespace pravela::shell::windows
