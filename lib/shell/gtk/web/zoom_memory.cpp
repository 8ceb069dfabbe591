#include "web/zoom_memory.hpp"

#include <iostream>
#include <utility>

#include "common/config_file.hpp"
#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

// A zoom file is a few dozen bytes; anything far larger is not one.
constexpr std::size_t kMaxFileSize = 64 * 1024;
constexpr guint kWriteDelayMs = 500;

}  // namespace

ZoomMemory::ZoomMemory(const std::string& identifier) {
  GCharPtr path(
      g_build_filename(g_get_user_config_dir(), identifier.c_str(), kZoomFileName, nullptr));
  path_ = path.get();
  Result<std::string> text = read_own_file(path_, kMaxFileSize);
  Result<ZoomLevels> read = text ? parse_zoom_levels(*text) : failure_of(text);
  if (read) {
    levels_ = std::move(*read);
  } else {
    refused_ = true;
    std::cerr << "The zoom file " << path_ << " was not used (" << read.error().text
              << "): the windows open at 100 %, and the file is kept aside at the next change"
              << std::endl;
  }
  remove_interrupted_writes(path_);
}

ZoomMemory::~ZoomMemory() {
  if (write_source_ != 0) g_source_remove(write_source_);
}

double ZoomMemory::level(std::string_view label) const {
  auto found = levels_.find(label);
  return found != levels_.end() ? found->second : kDefaultZoom;
}

void ZoomMemory::remember(const std::string& label, double level) {
  levels_[label] = level;
  if (write_source_ == 0) write_source_ = g_timeout_add(kWriteDelayMs, on_write_due, this);
}

void ZoomMemory::flush() {
  if (write_source_ == 0) return;
  g_source_remove(write_source_);
  write_source_ = 0;
  write();
}

gboolean ZoomMemory::on_write_due(gpointer data) noexcept {
  auto* memory = static_cast<ZoomMemory*>(data);
  memory->write_source_ = 0;
  memory->write();
  return G_SOURCE_REMOVE;
}

void ZoomMemory::write() {
  if (refused_) {
    if (!keep_refused_file_aside(path_, "zoom file")) return;
    refused_ = false;
  }
  // The page keeps its zoom for this run either way; the user only loses it at the next start,
  // and is told why.
  if (Status saved = write_file_atomically(path_, serialize_zoom_levels(levels_)); !saved) {
    std::cerr << "Failed to save the zoom: " << saved.error().text << std::endl;
  }
}

}  // namespace pravela::shell::gtk
