#include "web/zoom_memory.hpp"

#include <iostream>

#include "common/config_file.hpp"
#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kFileName[] = ".window-zoom.json";
// A zoom file is a few dozen bytes; anything far larger is not one.
constexpr std::size_t kMaxFileSize = 64 * 1024;
constexpr guint kWriteDelayMs = 500;

}  // namespace

ZoomMemory::ZoomMemory(const std::string& identifier) {
  GCharPtr path(g_build_filename(g_get_user_config_dir(), identifier.c_str(), kFileName, nullptr));
  path_ = path.get();
  levels_ = parse_zoom_levels(read_small_file(path_, kMaxFileSize));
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
  // The page keeps its zoom for this run either way; the user only loses it at the next start,
  // and is told why.
  if (Status saved = write_file_atomically(path_, serialize_zoom_levels(levels_)); !saved) {
    std::cerr << "Failed to save the zoom: " << saved.error().text << std::endl;
  }
}

}  // namespace pravela::shell::gtk
