// What a back-end's builder collects before its application starts, and the checks every
// back-end makes of it the same way: the builder's setters, the facility list, and the runner
// that runs the loop once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pravela/shell/app.hpp"

namespace pravela::shell {

// What the builder hands over to the application.
struct AppAssembly {
  std::vector<std::string> argv;
  std::vector<Facility> facilities;
  StateRegistry state;
  CommandHandler command_handler;
  UiThreadCommands ui_thread_commands;
  SetupHook setup;
  WindowListener window_listener;
};

// The builder's part that is the same on every back-end; a back-end adds build(), which takes
// the assembly once.
class AssemblingBuilder : public AppBuilder {
 public:
  explicit AssemblingBuilder(std::vector<std::string> argv);

  void install(Facility facility) override;
  StateRegistry& state() override { return assembly_.state; }
  void set_command_handler(CommandHandler handler) override;
  void set_ui_thread_commands(UiThreadCommands commands) override;
  void set_setup(SetupHook hook) override;
  void set_window_listener(WindowListener listener) override;

 protected:
  // The assembly the first time; a builder builds one application. Installs the program's texts
  // (texts.hpp) first: a program that gives none cannot start.
  Result<AppAssembly> take_assembly(const ShellConfig& config);

 private:
  AppAssembly assembly_;
  bool taken_ = false;
};

// Installs the program's texts for the whole process; fails when the config carries none.
Status install_texts(const ShellConfig& config);

// Runs an application's loop once; a second run() answers 1 at once.
class LoopRunner final : public Runner {
 public:
  LoopRunner(App& app, std::function<int()> run_loop);
  App& app() override { return app_; }
  int run() override;

 private:
  App& app_;
  std::function<int()> run_loop_;
  bool ran_ = false;
};

// Applications live until the process ends (workers that outlive the loop may still hold one):
// kept here so that they stay reachable.
void keep_until_exit(App* app);

// The facility's name in the texts of errors ("single-instance guard", ...).
const char* facility_name(const Facility& facility);
// Refuses a list that installs one kind of facility twice.
Status check_facilities(const std::vector<Facility>& facilities);

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments by itself (the fuzzing build).
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

}  // namespace pravela::shell
