// The window-placement component: restores a tracked window's remembered placement when it is
// created, follows its placement while the program runs, and writes the file at exit.
#pragma once

#include <string>

#include "common/context.hpp"
#include "desktop/placement_file.hpp"
#include "pravela/shell/app.hpp"

namespace pravela::shell::gtk {

class WindowTable;

class WindowPlacement {
 public:
  // Reads the file (in the user's configuration folder, under the identifier) at once.
  WindowPlacement(WindowPlacementComponent settings, const std::string& identifier);

  // Hooks the component into the windows' life: ShellContext::on_window_created and
  // on_placement_changed. The table must outlive the component's use.
  void attach(ShellContext& context, WindowTable& table);

  // UI thread, at exit: the last placement of every tracked window still present, then the
  // file. Entries of windows that did not appear in this run are kept as they were.
  Status write();

  const std::string& path() const { return path_; }

 private:
  bool tracks(std::string_view label) const;
  void restore(const std::string& label, GtkWindow* window);
  void remember(const std::string& label, const TrackedPlacement& placement);

  WindowPlacementComponent settings_;
  std::string path_;
  PlacementMap entries_;  // UI thread
  WindowTable* table_ = nullptr;
};

}  // namespace pravela::shell::gtk
