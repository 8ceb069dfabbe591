/*
 * Carries jobs from any thread to the thread that runs the message loop. post() queues a job under
 * the lock and wakes the loop with a window message; procedure() then calls run_pending(), which
 * takes the whole queue and runs it in order. Once the thread is closed, post() answers false and
 * the caller keeps the duty to react.
 */
#include "app/ui_thread.hpp"

#include <utility>

#include "web/site_settings_window.hpp"

namespace pravela::shell::windows {
namespace {

constexpr wchar_t kClassName[] = L"PravelaUiThread";
constexpr UINT kRunJobs = WM_APP + 1;

// The static runs the registration once per process; a failure (0) is remembered as well.
ATOM register_class() {
  static const ATOM atom = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;  // replaced per window with its own procedure
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class);
  }();
  return atom;
}

}  // namespace

WindowsUiThread::WindowsUiThread() : owner_(std::this_thread::get_id()) {
  if (register_class() == 0) return;
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) return;
  // The pointer goes in before the procedure that reads it.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
}

// Destroy on the owning thread. Jobs still queued are dropped without running.
WindowsUiThread::~WindowsUiThread() {
  close();
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool WindowsUiThread::is_current() const {
  return std::this_thread::get_id() == owner_;
}

bool WindowsUiThread::post(std::function<void()> job) {
  if (is_closed() || window_ == nullptr) return false;
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (!wake_pending_) {
    // With no wake-up under way nothing would run this job, so it is taken back and the caller
    // learns of it.
    if (!PostMessageW(window_, kRunJobs, 0, 0)) {
      jobs_.pop_back();
      return false;
    }
    wake_pending_ = true;
  }
  return true;
}

void WindowsUiThread::run_pending() {
  std::deque<std::function<void()>> due;
  {
    // Three posts before this turn cost one message and run together here. The lock is released
    // before the jobs run, so a job may post again; that job gets a new wake-up and waits for a
    // later turn.
    std::lock_guard lock(mutex_);
    due.swap(jobs_);
    wake_pending_ = false;
  }
  for (std::function<void()>& job : due) {
    // A job must not take the loop down with it; the shell's jobs report failures as values.
    guarded(job);
  }
}

LRESULT CALLBACK WindowsUiThread::procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) noexcept {
  if (message == kRunJobs) {
    if (auto* self = reinterpret_cast<WindowsUiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      self->run_pending();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int run_message_loop() {
  MSG message{};
  while (true) {
    // The answer has three cases despite its type: 0 for WM_QUIT, negative for an error, otherwise
    // a message.
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got < 0) return 1;
    // Keys taken by the site settings window must not be translated and dispatched a second time.
    if (route_site_settings_keys(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace pravela::shell::windows
