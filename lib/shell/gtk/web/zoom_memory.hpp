// Each principal window's page zoom, remembered across restarts in a file of its own in the
// user's configuration folder (the placement file's format is fixed). UI thread only.
#pragma once

#include <string>
#include <string_view>

#include <glib.h>

#include "pravela/shell/rules/page/zoom.hpp"

namespace pravela::shell::gtk {

class ZoomMemory {
 public:
  // Reads the file at once; a missing or refused file remembers nothing.
  explicit ZoomMemory(const std::string& identifier);
  ~ZoomMemory();
  ZoomMemory(const ZoomMemory&) = delete;
  ZoomMemory& operator=(const ZoomMemory&) = delete;

  double level(std::string_view label) const;
  // The file is written shortly after, once a burst of changes (a spun wheel) has settled.
  void remember(const std::string& label, double level);
  // At exit: a change still waiting is written now.
  void flush();

  const std::string& path() const { return path_; }

 private:
  static gboolean on_write_due(gpointer data) noexcept;
  void write();

  std::string path_;
  ZoomLevels levels_;
  bool refused_ = false;  // the file at start did not read: it is kept aside before the first write
  guint write_source_ = 0;
};

}  // namespace pravela::shell::gtk
