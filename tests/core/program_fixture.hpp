// The whole program started on the fake shell, as main() starts it on the real one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/startup.hpp"
#include "pravela/shell/fake/fake_shell.hpp"

namespace pravela::core::testing {

class Program : public ::testing::Test {
 protected:
  // Runs start-up with this command line after the program path; answers the exit status
  // (FakeApp::kStillRunning while the program waits for events).
  int start(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), "pravela-desktop");
    builder().set_command_line(std::move(arguments));
    return run_application(builder(), errors);
  }

  // A new shell that has run nothing yet, for the next case of a table.
  void reset() {
    shell_ = std::make_unique<shell::fake::FakeAppBuilder>();
    errors.str("");
  }

  shell::fake::FakeAppBuilder& builder() { return *shell_; }
  shell::fake::FakeApp& app() { return shell_->app(); }

  // The calls made on one window that change something, queries left out.
  std::vector<std::string> changes_on(std::string_view label) {
    std::vector<std::string> changes;
    for (const std::string& call : app().calls_on(label)) {
      if (!call.starts_with("is_") && !call.starts_with("outer_position") &&
          !call.starts_with("inner_size")) {
        changes.push_back(call);
      }
    }
    return changes;
  }

  std::ostringstream errors;

 private:
  std::unique_ptr<shell::fake::FakeAppBuilder> shell_ =
      std::make_unique<shell::fake::FakeAppBuilder>();
};

}  // namespace pravela::core::testing
