#include "web/window_handle.hpp"

#include <utility>

#include "common/icons.hpp"
#include "common/wide.hpp"
#include "desktop/taskbar_overlay.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "web/outage_glue.hpp"
#include "web/window_entry.hpp"
#include "web/window_geometry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {
namespace {

bool shown(const WindowEntry& entry) {
  return IsWindowVisible(entry.window) != FALSE;
}

// Brings the window to the front. Windows lets a process take the foreground only in some cases
// (it was given the right by the launch it received, or it has the foreground already); otherwise
// the taskbar button flashes, which is the system's answer.
void bring_forward(WindowEntry& entry) {
  if (IsIconic(entry.window)) ShowWindow(entry.window, SW_RESTORE);
  SetForegroundWindow(entry.window);
  if (!entry.screen.view_hidden) focus_view(entry);
}

}  // namespace

WindowHandle::WindowHandle(WindowTable& table, std::string label)
    : table_(table), label_(std::move(label)) {}

template <class Answer, class Operation>
Answer WindowHandle::with_entry(Operation operation) {
  return with_window_entry<Answer>(table_, label_, operation);
}

Status WindowHandle::show() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    if (shown(entry)) return {};
    ShowWindow(entry.window, entry.screen.maximize_on_show ? SW_SHOWMAXIMIZED : SW_SHOW);
    entry.screen.maximize_on_show = false;
    if (!entry.screen.view_hidden) focus_view(entry);
    retry_outage_now(entry, RetryTrigger::WindowShown);
    return {};
  });
}

Status WindowHandle::hide() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    // A maximized window hidden comes back maximized (one in full screen keeps it for leaving).
    if (shown(entry) && IsZoomed(entry.window) && !entry.full_screen.window) {
      entry.screen.maximize_on_show = true;
    }
    ShowWindow(entry.window, SW_HIDE);
    return {};
  });
}

Status WindowHandle::unminimize() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    if (IsIconic(entry.window)) ShowWindow(entry.window, SW_RESTORE);
    return {};
  });
}

Status WindowHandle::set_focus() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    // Focus never shows a window: that is show()'s, and a hidden one stays out of sight.
    if (!shown(entry)) return fail("window " + entry.label + " is not shown");
    bring_forward(entry);
    retry_outage_now(entry, RetryTrigger::WindowShown);
    return {};
  });
}

Status WindowHandle::maximize() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    // SW_MAXIMIZE would also show a hidden window: a hidden one comes up maximized instead.
    if (shown(entry)) {
      ShowWindow(entry.window, SW_MAXIMIZE);
    } else {
      entry.screen.maximize_on_show = true;
    }
    return {};
  });
}

Status WindowHandle::unmaximize() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    entry.screen.maximize_on_show = false;
    if (shown(entry) && IsZoomed(entry.window)) ShowWindow(entry.window, SW_RESTORE);
    return {};
  });
}

Result<bool> WindowHandle::is_visible() {
  return with_entry<Result<bool>>([](WindowEntry& entry) -> Result<bool> { return shown(entry); });
}

Result<bool> WindowHandle::is_minimized() {
  return with_entry<Result<bool>>(
      [](WindowEntry& entry) -> Result<bool> { return shown(entry) && IsIconic(entry.window); });
}

Result<bool> WindowHandle::is_maximized() {
  return with_entry<Result<bool>>([](WindowEntry& entry) -> Result<bool> {
    return shown(entry) ? IsZoomed(entry.window) != FALSE : entry.screen.maximize_on_show;
  });
}

Result<PhysicalPosition> WindowHandle::outer_position() {
  return with_entry<Result<PhysicalPosition>>([](WindowEntry& entry) -> Result<PhysicalPosition> {
    return windows::outer_position(entry.window);
  });
}

Result<PhysicalSize> WindowHandle::inner_size() {
  return with_entry<Result<PhysicalSize>>(
      [](WindowEntry& entry) -> Result<PhysicalSize> { return windows::inner_size(entry.window); });
}

Status WindowHandle::set_position(PhysicalPosition position) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    move_outer(entry.window, position);
    return {};
  });
}

Status WindowHandle::set_inner_size(PhysicalSize size) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    if (size.width == 0 || size.height == 0)
      return fail("an inner size needs a width and a height");
    resize_inner(entry.window, size);
    return {};
  });
}

Status WindowHandle::set_title(std::string_view title) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    std::wstring text = to_wide(title);
    if (!SetWindowTextW(entry.window, text.c_str())) return fail(last_error_text("the title"));
    return {};
  });
}

Status WindowHandle::set_webview_visible(bool visible) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    entry.screen.view_hidden = !visible;
    // A view still being made takes the state when it is ready.
    if (entry.web.controller) entry.web.controller->put_IsVisible(visible ? TRUE : FALSE);
    if (visible) focus_view(entry);
    return {};
  });
}

Status WindowHandle::navigate(const url::Url& target) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    if (!entry.web.view) {
      if (!entry.web.failure.empty()) return fail(entry.web.failure);
      entry.web.waiting_navigation = target;  // asked for once the view is ready
      return {};
    }
    note_host_load(entry);
    std::wstring address = to_wide(target.href());
    HRESULT result = entry.web.view->Navigate(address.c_str());
    if (FAILED(result)) return fail("the web view cannot go there: " + hresult_text(result));
    return {};
  });
}

Status WindowHandle::set_overlay_icon(const std::optional<RgbaImage>& overlay) {
  if (overlay) {
    if (Status valid = check_image(*overlay); !valid) {
      return fail("the overlay icon is unusable: " + valid.error().text);
    }
  }
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    // Pages clear the badge on every change of their counters: the taskbar hears only changes.
    if (entry.screen.overlay == overlay) return {};
    if (entry.context->overlay == nullptr) return fail("the taskbar cannot be reached");
    if (Status set = entry.context->overlay->set(entry.window, overlay); !set) return set;
    entry.screen.overlay = overlay;
    return {};
  });
}

}  // namespace pravela::shell::windows
