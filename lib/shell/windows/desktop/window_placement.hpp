// The window-placement component: restores a tracked window's remembered placement when it is
// made (before it is first shown), and writes the file at exit with the tracked windows' last
// placement. Windows remembers a hidden, minimized or maximized window's restored place itself,
// so nothing needs following while the program runs.
#pragma once

#include <string>

#include "common/context.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell::windows {

class WindowTable;

class WindowPlacement {
 public:
  // Reads the file at once (an empty path: no file, nothing remembered) and clears the temporary
  // files of writes cut short.
  WindowPlacement(WindowPlacementComponent settings, std::wstring path);

  // Hooks the component into the windows' life (ShellContext::on_window_created).
  void attach(ShellContext& context, WindowTable& table);

  // UI thread, at exit: the last placement of every tracked window still present, then the
  // file. Entries of windows that did not appear in this run are kept as they were.
  Status write();

  const std::wstring& path() const { return path_; }

 private:
  bool tracks(std::string_view label) const;
  void restore(const std::string& label);

  WindowPlacementComponent settings_;
  std::wstring path_;
  PlacementMap entries_;  // UI thread
  WindowTable* table_ = nullptr;
};

}  // namespace pravela::shell::windows
