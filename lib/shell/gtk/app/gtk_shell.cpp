#include "pravela/shell/gtk/gtk_shell.hpp"

#include <mutex>
#include <vector>

#include "app/gtk_app.hpp"

namespace pravela::shell::gtk {
namespace {

// Applications live until the process ends (workers that outlive the loop may still hold
// one); kept here so that they stay reachable.
void keep_alive(GtkApp* app) {
  static std::mutex mutex;
  static std::vector<GtkApp*> applications;
  std::lock_guard lock(mutex);
  applications.push_back(app);
}

class GtkRunner final : public Runner {
 public:
  explicit GtkRunner(GtkApp& app) : app_(app) {}
  App& app() override { return app_; }
  int run() override {
    if (ran_) return 1;  // the loop runs once per application
    ran_ = true;
    return app_.run();
  }

 private:
  GtkApp& app_;
  bool ran_ = false;
};

class GtkAppBuilder final : public AppBuilder {
 public:
  explicit GtkAppBuilder(std::vector<std::string> argv) { assembly_.argv = std::move(argv); }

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
    Result<GtkApp*> app = GtkApp::start(std::move(assembly_), config, std::move(permissions));
    if (!app) return failure_of(app);
    keep_alive(*app);
    return std::make_unique<GtkRunner>(**app);
  }

 private:
  AppAssembly assembly_;
  bool built_ = false;
};

}  // namespace

std::unique_ptr<AppBuilder> make_app_builder(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return std::make_unique<GtkAppBuilder>(std::move(arguments));
}

}  // namespace pravela::shell::gtk
