// The UI thread of the Windows shell: the thread that runs the message loop, reached from any
// other thread through a message-only window of its own.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <windows.h>

#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::windows {

class WindowsUiThread final : public UiThread {
 public:
  // On the thread that will run the loop. Fails (window() is null) only when the system refuses
  // the window; the application then does not start.
  WindowsUiThread();
  ~WindowsUiThread() override;

  HWND window() const { return window_; }

  bool is_current() const override;
  // The job runs on a later turn of the loop, even when posted from the UI thread itself.
  bool post(std::function<void()> job) override;

  // UI thread: runs every job posted so far (the window does this on its message).
  void run_pending();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;

  std::thread::id owner_;
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool wake_pending_ = false;  // one wake-up message at a time, however many jobs wait
};

// Runs a message loop until WM_QUIT; answers its exit code.
int run_message_loop();

}  // namespace pravela::shell::windows
