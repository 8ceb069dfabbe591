// The handlers a window's view and controller hold, each kept with the token its registration
// gave: taken back together when the window closes, so that the runtime calls none of them on a
// window that is gone, and none is left holding what its body captured. UI thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace pravela::shell::windows {

class EventListeners {
 public:
  // `remove` takes one handler back (remove_<Event>(token) on the object it was added to).
  void keep(std::function<void()> remove) { removals_.push_back(std::move(remove)); }
  // Last added, first removed.
  void remove_all() {
    std::vector<std::function<void()>> removals = std::exchange(removals_, {});
    for (auto removal = removals.rbegin(); removal != removals.rend(); ++removal) (*removal)();
  }
  bool empty() const { return removals_.empty(); }

 private:
  std::vector<std::function<void()>> removals_;
};

}  // namespace pravela::shell::windows
