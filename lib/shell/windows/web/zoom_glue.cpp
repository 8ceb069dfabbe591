#include "web/zoom_glue.hpp"

#include <cmath>
#include <string>

#include "web/com_callback.hpp"
#include "web/window_entry.hpp"
#include "web/windows.hpp"
#include "web/zoom_memory.hpp"

namespace pravela::shell::windows {

void remember_zoom(WindowEntry& entry) {
  ZoomMemory* memory = entry.context->zoom;
  if (!entry.channel_window || memory == nullptr || !entry.controller) return;
  // Before listening: the window's own level is no change of the user's.
  entry.controller->put_ZoomFactor(memory->level(entry.label));
  WindowRegistry* registry = entry.registry;
  const std::string label = entry.label;
  EventRegistrationToken token{};
  using ZoomChanged =
      Handler<ICoreWebView2ZoomFactorChangedEventHandler,
              IID_ICoreWebView2ZoomFactorChangedEventHandler, ICoreWebView2Controller*, IUnknown*>;
  ZoomChanged::attach(
      [registry, label](ICoreWebView2Controller* controller, IUnknown*) {
        double factor = kDefaultZoom;
        WindowEntry* found = registry->entry(label);
        if (found == nullptr || FAILED(controller->get_ZoomFactor(&factor)) ||
            !std::isfinite(factor) || factor <= 0) {
          return S_OK;
        }
        found->context->zoom->remember(label, factor);
        return S_OK;
      },
      [&](auto* handler) { return entry.controller->add_ZoomFactorChanged(handler, &token); });
}

}  // namespace pravela::shell::windows
