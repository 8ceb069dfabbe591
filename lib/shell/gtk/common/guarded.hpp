// Program callbacks run inside GLib signal handlers, and no exception may cross into C code: a
// hook that throws gets the answer it would give on failure instead.
#pragma once

#include <utility>

namespace pravela::shell::gtk {

template <class Call, class Fallback>
auto guarded(Call&& call, Fallback fallback) noexcept -> decltype(call()) {
  try {
    return std::forward<Call>(call)();
  } catch (...) {
    return fallback;
  }
}

template <class Call>
void guarded(Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
  } catch (...) {
    // Dropped: the event had no answer to give.
  }
}

}  // namespace pravela::shell::gtk
