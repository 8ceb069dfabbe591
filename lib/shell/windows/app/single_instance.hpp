// One running instance per user session and identifier. The first process holds a named mutex in
// the session namespace and a message-only window named after the identifier; a later process
// finds that window, hands over its command line and working directory (WM_COPYDATA) and ends.
// When the running instance cannot be reached within 10 s the new process goes on by itself.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "app/launch_message.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {

class SingleInstance {
 public:
  enum class Role {
    Primary,    // this process is the running instance
    Forwarded,  // another instance took the command line: end this process with status 0
    Separate,   // the running instance could not be reached in time: run alone
  };

  explicit SingleInstance(std::string identifier);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Main thread (the UI thread), before the loop runs.
  Result<Role> claim(const std::vector<std::string>& argv);

  // UI thread: where forwarded launches go, one loop turn after they arrive (the sender is not
  // kept waiting for what the program does with them).
  void set_receiver(std::function<void(ForwardedLaunch)> receiver) {
    receiver_ = std::move(receiver);
  }

  // At exit: gives up the claim at once, so that a launch during shutdown starts anew.
  void release();

  // The names the guard uses for an identifier (the mutex in the session namespace).
  static std::wstring mutex_name(const std::string& identifier);
  static std::wstring window_class_name(const std::string& identifier);

 private:
  Status open_window();
  Role forward(const ForwardedLaunch& launch);
  bool accept(const COPYDATASTRUCT& data);  // false: not a launch, nothing kept
  void deliver_pending();
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;

  std::string identifier_;
  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
  std::function<void(ForwardedLaunch)> receiver_;
  std::deque<ForwardedLaunch> pending_;
};

}  // namespace pravela::shell::windows
