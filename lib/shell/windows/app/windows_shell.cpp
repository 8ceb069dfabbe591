#include "pravela/shell/windows/windows_shell.hpp"

#include <mutex>
#include <vector>

#include "app/shell_options.hpp"
#include "app/windows_app.hpp"
#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

// Applications live until the process ends (workers that outlive the loop may still hold one);
// kept here so that they stay reachable.
void keep_alive(WindowsApp* app) {
  static std::mutex mutex;
  static std::vector<WindowsApp*> applications;
  std::lock_guard lock(mutex);
  applications.push_back(app);
}

class WindowsRunner final : public Runner {
 public:
  explicit WindowsRunner(WindowsApp& app) : app_(app) {}
  App& app() override { return app_; }
  int run() override {
    if (ran_) return 1;  // the loop runs once per application
    ran_ = true;
    return app_.run();
  }

 private:
  WindowsApp& app_;
  bool ran_ = false;
};

class WindowsAppBuilder final : public AppBuilder {
 public:
  WindowsAppBuilder(std::vector<std::string> argv, ShellOptions options) : options_(options) {
    assembly_.argv = std::move(argv);
  }

  void install(Facility facility) override { assembly_.facilities.push_back(std::move(facility)); }
  StateRegistry& state() override { return assembly_.state; }
  void set_command_handler(CommandHandler handler) override {
    assembly_.command_handler = std::move(handler);
  }
  void set_ui_thread_commands(UiThreadCommands commands) override {
    assembly_.ui_thread_commands = std::move(commands);
  }
  void set_setup(SetupHook hook) override { assembly_.setup = std::move(hook); }
  void set_window_listener(WindowListener listener) override {
    assembly_.window_listener = std::move(listener);
  }

  Result<std::unique_ptr<Runner>> build(const ShellConfig& config,
                                        PermissionTable permissions) override {
    if (built_) return fail("the application is already built");
    built_ = true;
    Result<WindowsApp*> app =
        WindowsApp::start(std::move(assembly_), config, std::move(permissions), options_);
    if (!app) return std::unexpected(app.error());
    keep_alive(*app);
    return std::make_unique<WindowsRunner>(**app);
  }

 private:
  AppAssembly assembly_;
  ShellOptions options_;
  bool built_ = false;
};

}  // namespace

std::unique_ptr<AppBuilder> make_app_builder(ShellOptions options) {
  // The wide command line: the narrow argv of main loses what the system code page cannot hold.
  return std::make_unique<WindowsAppBuilder>(command_line_arguments(), options);
}

std::unique_ptr<AppBuilder> make_app_builder(int, char**) {
  return make_app_builder(ShellOptions{});
}

}  // namespace pravela::shell::windows
