// Each principal window's page zoom, remembered across restarts in the shared zoom file (its
// format: pravela/shell/rules/page/zoom.hpp) in the user's configuration folder. UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "pravela/shell/rules/page/zoom.hpp"

namespace pravela::shell::windows {

class ZoomMemory {
 public:
  // Reads the file at once; a missing or refused file remembers nothing.
  explicit ZoomMemory(std::wstring path);

  double level(std::string_view label) const;
  // Written at once: the runtime reports a change per step, not per movement of the wheel.
  void remember(const std::string& label, double level);

 private:
  std::wstring path_;
  ZoomLevels levels_;
  bool refused_ = false;  // the file at start did not read: it is kept aside before the first write
};

}  // namespace pravela::shell::windows
