// Which windows have their web view hidden by the program. Shared between the UI thread and the
// routing tasks on worker threads, so every access takes the one mutex.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace pravela::navigation {

class HiddenPages {
 public:
  // Records the web view of the window `label` as shown or hidden; true when that changed the
  // record. A destroyed window's label stays: a new window with that label inherits it, and
  // at worst its web view is told once to show.
  bool mark(std::string_view label, bool shown);
  bool is_hidden(std::string_view label) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> hidden_;
};

}  // namespace pravela::navigation
