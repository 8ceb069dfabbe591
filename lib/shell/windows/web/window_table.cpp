/*
 * Keeps the table of live windows and routes their messages. build_on_ui creates a window, ties
 * its entry to it through GWLP_USERDATA and gives the entry to entries_; from then on
 * window_procedure finds the entry and lets handle_message answer. The tie ends in forget, reached
 * from WM_DESTROY or from close_all, which takes the entry out and releases what it holds. Callers
 * get handles that carry a label, not the entry, so a handle can outlive its window. build moves
 * its work to the UI thread, while build_on_ui and build_default_popup expect to be there already.
 */
#include "web/window_table.hpp"

#include <utility>

#include "common/dpi.hpp"
#include "common/wide.hpp"
#include "common/window_icons.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "pravela/shell/rules/window/window_specs.hpp"
#include "web/full_screen.hpp"
#include "web/site_permission_requests.hpp"
#include "web/web_environment.hpp"
#include "web/window_entry.hpp"
#include "web/window_geometry.hpp"
#include "web/window_handle.hpp"

namespace pravela::shell::windows {
namespace {

constexpr wchar_t kClassName[] = L"Pravela.Window";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Registers once per process, at the first window; later calls get the stored atom, also when it
// is 0 for a failure.
ATOM register_class() {
  static const ATOM atom = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class);
  }();
  return atom;
}

// Worked out anew each time Windows asks for the size limits, so the minimum follows the DPI the
// window has now. The limit is for the outer rectangle, hence the frame is added to the client
// minimum.
void on_min_max_info(WindowEntry& entry, MINMAXINFO& info) {
  if (!entry.screen.min_inner_size) return;
  UINT dpi = dpi_of(entry.window);
  SIZE client{to_physical(static_cast<int>(entry.screen.min_inner_size->width), dpi),
              to_physical(static_cast<int>(entry.screen.min_inner_size->height), dpi)};
  SIZE outer = outer_size_for(client, kWindowStyle, kWindowExStyle, dpi);
  info.ptMinTrackSize = POINT{outer.cx, outer.cy};
}

void on_crash_reload_due(WindowEntry& entry) {
  // A window timer repeats until it is killed; without this the page would be reloaded at every
  // interval.
  KillTimer(entry.window, kCrashReloadTimer);
  entry.crash_reload.reload_was_due(std::chrono::steady_clock::now());
  if (entry.web.view) entry.web.view->Reload();
}

// One message of a window; answers nullopt for the default handling.
std::optional<LRESULT> handle_message(WindowEntry& entry, UINT message, WPARAM wparam,
                                      LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      fit_view(entry);
      // Minimizing and restoring come as sizes too: the listener hides the page of a window
      // nobody can see.
      send_window_event(entry, WindowEventKind::Resized);
      return 0;
    case WM_MOVE:
      // WebView2 has to be told when its parent moves; without the call its own popups, such as
      // drop-down lists, could open at the old place.
      if (entry.web.controller) entry.web.controller->NotifyParentWindowPositionChanged();
      send_window_event(entry, WindowEventKind::Other);
      return 0;
    case WM_ACTIVATE:
      send_window_event(
          entry, LOWORD(wparam) != WA_INACTIVE ? WindowEventKind::Focused : WindowEventKind::Other);
      // The default handling of an activation gives the window the keyboard focus, and the
      // WM_SETFOCUS that follows passes it to the view.
      return std::nullopt;
    case WM_SETFOCUS:
      if (!entry.screen.view_hidden) focus_view(entry);
      return 0;
    case WM_GETMINMAXINFO:
      on_min_max_info(entry, *reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(entry.window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // The icons are drawn at the new monitor's sizes, not scaled from the old ones.
      if (entry.context->window_icons != nullptr) entry.context->window_icons->apply(entry.window);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys reach the window itself while its view is hidden or not made yet.
      if (act_on_full_screen_key(entry, static_cast<UINT>(wparam))) return 0;
      return std::nullopt;
    case WM_CLOSE:
      // Returning 0 in both cases keeps DefWindowProcW from destroying the window against the
      // answer. DestroyWindow sends WM_DESTROY before it returns, so the entry is gone by then.
      if (request_close(entry) == CloseAnswer::Close) DestroyWindow(entry.window);
      return 0;
    case WM_TIMER:
      if (wparam == kCrashReloadTimer) on_crash_reload_due(entry);
      return 0;
    case WM_ENDSESSION:
      // wparam is FALSE when the session end was called off; the program then goes on.
      if (wparam != FALSE && entry.context->on_session_end) entry.context->on_session_end();
      return 0;
    case WM_DESTROY: {
      // A copy, because forget takes the label by reference and destroys the entry that owns the
      // string.
      std::string label = entry.label;
      entry.table->forget(label);  // `entry` is gone after this
      return 0;
    }
    default:
      return std::nullopt;
  }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
  // Null during CreateWindowExW, before the entry is tied to the window, and again after forget;
  // those messages get the default handling.
  if (WindowEntry* entry = entry_of_window(window)) {
    // A handler must not take the loop down; one that fails leaves the default handling.
    std::optional<LRESULT> handled = guarded(
        [&] { return handle_message(*entry, message, wparam, lparam); }, std::optional<LRESULT>{});
    if (handled) return *handled;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Where a new window goes and how large it is, in physical pixels.
RECT initial_rect(const WindowSpec& spec) {
  POINT at{CW_USEDEFAULT, CW_USEDEFAULT};
  UINT dpi = dpi_at(POINT{0, 0});
  if (spec.position) {
    dpi = dpi_at(POINT{spec.position->x, spec.position->y});
    at = POINT{to_physical(spec.position->x, dpi), to_physical(spec.position->y, dpi)};
  }
  LogicalSize size = spec.inner_size.value_or(kDefaultInnerSize);
  SIZE client{to_physical(static_cast<int>(size.width), dpi),
              to_physical(static_cast<int>(size.height), dpi)};
  SIZE outer = outer_size_for(client, kWindowStyle, kWindowExStyle, dpi);
  return RECT{at.x, at.y, outer.cx, outer.cy};  // right/bottom hold the size here
}

}  // namespace

WindowEntry* entry_of_window(HWND window) {
  return reinterpret_cast<WindowEntry*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

WindowTable::WindowTable(ShellContext& context, WebEnvironment* environment)
    : context_(context), environment_(environment) {
  channel_ = std::make_unique<CommandChannel>(
      *context_.app, *context_.ui, context_.permissions, context_.command_handler,
      [this](const PageCall& call, Window&) { return run_shell_command(call); }, context_.spawn,
      context_.ui_thread_commands);
}

WindowTable::~WindowTable() {
  close_all();
}

ICoreWebView2Environment* WindowTable::environment() const {
  return environment_ != nullptr ? environment_->environment() : nullptr;
}

Result<std::shared_ptr<Window>> WindowTable::build(WindowSpec spec) {
  // The lambda uses spec by reference, which needs run_on_ui to wait until it has run.
  return run_on_ui(*context_.ui, [&] { return build_on_ui(std::move(spec)); });
}

Result<std::shared_ptr<Window>> WindowTable::build_on_ui(WindowSpec spec) {
  // Null for a spec without a page's request behind it, and that decides the kind of window: with
  // a request it is a popup and gets no channel.
  auto* request =
      const_cast<NewWindowRequest*>(dynamic_cast<const NewWindowRequest*>(spec.environment.get()));
  if (Status usable = check_window_spec(spec, request != nullptr); !usable)
    return failure_of(usable);
  if (entries_.contains(spec.label)) return fail("a window labelled " + spec.label + " exists");
  if (register_class() == 0) return fail(last_error_text("the window class"));
  // Checked before the window is made, so an answered request leaves nothing to undo. claim comes
  // further down, once the window exists, so a failed creation does not take the request.
  if (request != nullptr && !request->open()) {
    return fail("window " + spec.label + ": the new-window request was already answered");
  }

  auto made = std::make_unique<WindowEntry>();
  made->table = this;
  made->context = &context_;
  made->label = spec.label;
  made->hooks.navigation = std::move(spec.on_navigation);
  made->hooks.new_window = std::move(spec.on_new_window);
  made->hooks.download = std::move(spec.on_download);
  made->hooks.title = std::move(spec.on_title);
  made->channel_window = request == nullptr;
  made->handles_dropped_files = spec.shell_handles_dropped_files;
  made->scripts = std::move(spec.document_start_scripts);
  made->screen.min_inner_size = spec.min_inner_size;
  made->web.waiting_navigation = spec.initial_url;
  if (spec.home) made->outage.rule.set_home(spec.home->href());

  RECT rect = initial_rect(spec);
  std::wstring title = to_wide(spec.title);
  HWND window = CreateWindowExW(kWindowExStyle, kClassName, title.c_str(), kWindowStyle, rect.left,
                                rect.top, rect.right, rect.bottom, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return fail(last_error_text("window " + spec.label));
  made->window = window;
  if (context_.window_icons != nullptr) context_.window_icons->apply(window);
  // Moving the unique_ptr into entries_ does not move the entry itself, so this reference and the
  // pointer in GWLP_USERDATA stay good until forget.
  WindowEntry& built = *made;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&built));
  entries_.keep(std::move(made));
  if (request != nullptr && request->claim()) {
    // The page's request waits for this view; it gets the address the page asked for itself.
    built.web.serving = std::static_pointer_cast<NewWindowRequest>(
        std::const_pointer_cast<WebViewEnvironment>(spec.environment));
    built.web.waiting_navigation.reset();
  }
  if (context_.on_window_created) context_.on_window_created(built.label, window);
  start_view(built, environment());
  const std::string label = built.label;
  if (spec.visible) {
    // The listener may have closed the window meanwhile; find it again.
    if (WindowEntry* still = entry(label)) {
      ShowWindow(still->window, still->screen.maximize_on_show ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
      still->screen.maximize_on_show = false;
    }
  }
  return handle(label);
}

Result<std::shared_ptr<Window>> WindowTable::build_default_popup(
    std::shared_ptr<const WebViewEnvironment> environment) {
  return build_on_ui(default_popup_spec(entries_.next_popup_label(), std::move(environment)));
}

std::shared_ptr<Window> WindowTable::find(std::string_view label) {
  if (!entries_.has_label(label)) return nullptr;
  return std::make_shared<WindowHandle>(*this, std::string(label));
}

std::shared_ptr<Window> WindowTable::handle(const std::string& label) {
  return std::make_shared<WindowHandle>(*this, label);
}

// The pointer is good only until forget destroys the entry; look it up again after a call that may
// close the window.
WindowEntry* WindowTable::entry(std::string_view label) const {
  return entries_.find(label);
}

void WindowTable::forget(const std::string& label) {
  // Taken out first, so a nested or second call for the same label finds nothing and returns; the
  // entry lives in `gone` until the end of the function. The user data is cleared before the view
  // closes, so messages arriving meanwhile do not reach handle_message, and the listeners go
  // before Close so that it cannot call back into them.
  std::unique_ptr<WindowEntry> gone = entries_.take(label);
  if (!gone) return;
  SetWindowLongPtrW(gone->window, GWLP_USERDATA, 0);
  KillTimer(gone->window, kCrashReloadTimer);
  withdraw_permission_questions(*gone);
  gone->web.listeners.remove_all();
  if (gone->web.controller) gone->web.controller->Close();
  // A popup whose view never came: the page's request ends without a window.
  if (gone->web.serving) gone->web.serving->deny();
}

std::vector<std::string> WindowTable::labels() const {
  return entries_.labels();
}

void WindowTable::close_all() {
  // forget runs before DestroyWindow, so WM_DESTROY finds no entry and does not forget a second
  // time. The window handle is read first because forget destroys the entry. No WM_CLOSE is sent,
  // so request_close has no say here.
  while (!entries_.empty()) {
    std::string label = entries_.first_label();
    HWND window = entries_.find(label)->window;
    forget(label);
    DestroyWindow(window);
  }
}

std::optional<PlacementEntry> WindowTable::placement(std::string_view label) const {
  WindowEntry* found = entry(label);
  if (found == nullptr) return std::nullopt;
  if (const FullScreen& screen = found->full_screen; screen.window) {
    PlacementEntry under = placement_under_full_screen(
        found->window, screen.saved_placement, screen.saved_style, screen.restore_maximized);
    // A page element's full screen is the page's: the window is remembered as it was under it.
    under.fullscreen = screen.element.window_full_by_user();
    return under;
  }
  // A pending maximize counts too, so a window hidden while maximized is remembered as maximized.
  bool maximized = IsZoomed(found->window) || found->screen.maximize_on_show;
  return placement_of(found->window, maximized);
}

void WindowTable::restore_placement(std::string_view label, const RestorePlan& plan) {
  WindowEntry* found = entry(label);
  if (found == nullptr) return;
  HWND window = found->window;
  // The order matters: resize_inner works out the outer size from the current style and DPI, so
  // the caption must be gone and the window on its target monitor first.
  if (plan.apply_decorations && !plan.entry.decorated) {
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  if (plan.apply_position) move_outer(window, plan.position);
  if (plan.apply_size) resize_inner(window, PhysicalSize{plan.entry.width, plan.entry.height});
  // The window is not shown yet: it comes up maximized at its first show.
  if (plan.apply_maximized) found->screen.maximize_on_show = true;
  if (plan.apply_fullscreen) enter_full_screen(*found);
}

}  // namespace pravela::shell::windows
