/*
 * Orders the start of an application: launches that arrive before setup has succeeded are held,
 * then run in order of arrival. A failed setup is reported on stderr and ends the application with
 * code 1. Once an exit is requested, run_setup and deliver do nothing more.
 */
#include "pravela/shell/plumbing/app_lifecycle.hpp"

#include <exception>
#include <iostream>
#include <utility>

namespace pravela::shell {
namespace {

Status error_from(const char* what, const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& error) {
    return fail(std::string(what) + ": " + error.what());
  } catch (...) {
    return fail(std::string(what) + " failed");
  }
}

}  // namespace

bool AppLifecycle::request_exit(int code) {
  // The first caller wins: after request_exit(0), request_exit(3) returns false and the code stays
  // 0.
  if (exit_requested_.exchange(true)) return false;
  exit_code_.store(code);
  return true;
}

void AppLifecycle::run_setup(App& app, const SetupHook& setup) {
  if (exit_requested()) return;
  Status status;
  if (setup) {
    try {
      status = setup(app);
    } catch (...) {
      status = error_from("the setup hook", std::current_exception());
    }
  }
  if (!status) {
    std::cerr << "Failed to setup app: " << status.error().text << std::endl;
    setup_failed_ = true;
    app.exit(1);
    return;
  }
  ready_ = true;
  // ready_ is already true, so deliver runs these instead of holding them again. Going through
  // deliver also means that an exit requested by one launch stops the ones after it.
  std::vector<std::function<void()>> waiting = std::move(held_);
  held_.clear();
  for (std::function<void()>& launch : waiting) deliver(std::move(launch));
}

void AppLifecycle::deliver(std::function<void()> launch) {
  if (exit_requested()) return;
  if (!ready_) {
    held_.push_back(std::move(launch));
    return;
  }
  launch();
}

void announce_launch(App& app, DeepLinks* deep_links, const SecondLaunchCallback& on_second_launch,
                     const std::vector<std::string>& argv, const std::string& cwd) {
  // The deep link is announced before the program hears of the launch itself.
  if (deep_links != nullptr) deep_links->handle_command_line(app, argv);
  if (on_second_launch) on_second_launch(app, argv, cwd);
}

}  // namespace pravela::shell
