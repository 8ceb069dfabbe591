// The part of an application's life every back-end runs the same way around its own loop: the
// setup hook once the loop runs, launches forwarded by later processes (held until the hook has
// succeeded), and the exit request whose first code decides.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "pravela/shell/app.hpp"
#include "pravela/shell/plumbing/deep_links.hpp"

namespace pravela::shell {

// How long a later launch tries to hand its command line to the running instance before it
// starts on its own.
inline constexpr std::chrono::milliseconds kLaunchForwardTimeout{10'000};

class AppLifecycle {
 public:
  // Any thread: true for the first request, whose code is the exit code; later ones change
  // nothing.
  bool request_exit(int code);
  bool exit_requested() const { return exit_requested_.load(); }
  int exit_code() const { return exit_code_.load(); }

  // UI thread, once the loop runs. A hook that fails or throws is reported on the error output
  // ("Failed to setup app: ...") and ends the program with code 1 through app.exit; one that
  // succeeds releases the launches held meanwhile, in order. Nothing runs after an exit request.
  void run_setup(App& app, const SetupHook& setup);
  bool setup_failed() const { return setup_failed_; }

  // UI thread: runs a forwarded launch now, or once the setup hook has succeeded; dropped once
  // an exit is requested.
  void deliver(std::function<void()> launch);

 private:
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{0};
  bool ready_ = false;                       // UI thread
  bool setup_failed_ = false;                // UI thread
  std::vector<std::function<void()>> held_;  // UI thread
};

// A forwarded launch as the program hears of it: the deep link it carries first (when the
// component is installed), then the guard's callback (when it has one).
void announce_launch(App& app, DeepLinks* deep_links, const SecondLaunchCallback& on_second_launch,
                     const std::vector<std::string>& argv, const std::string& cwd);

}  // namespace pravela::shell
