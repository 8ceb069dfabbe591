#include "web/zoom_glue.hpp"

#include <cmath>
#include <string>

#include "web/window_entry.hpp"
#include "web/zoom_memory.hpp"

namespace pravela::shell::windows {

void set_remembered_zoom(WindowEntry& entry) {
  ZoomMemory* memory = entry.context->zoom;
  if (!entry.channel_window || memory == nullptr || !entry.web.controller) return;
  // Before the first change is heard: the window's own level is no change of the user's.
  entry.web.controller->put_ZoomFactor(memory->level(entry.label));
}

void on_zoom_changed(WindowEntry& entry, IUnknown*) {
  ZoomMemory* memory = entry.context->zoom;
  double factor = kDefaultZoom;
  if (!entry.channel_window || memory == nullptr || !entry.web.controller ||
      FAILED(entry.web.controller->get_ZoomFactor(&factor)) || !std::isfinite(factor) ||
      factor <= 0) {
    return;
  }
  memory->remember(entry.label, factor);
}

}  // namespace pravela::shell::windows
