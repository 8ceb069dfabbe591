// Placeholder of the build's own making until the Win32 shell lands: the executable links and
// refuses to start with a clear error, so the build, the resources and the installer can be
// proven first. The shell's own branch replaces this file.
#include "pravela/shell/windows/windows_shell.hpp"

namespace pravela::shell::windows {
namespace {

class UnavailableBuilder final : public AppBuilder {
 public:
  void install(Facility) override {}
  StateRegistry& state() override { return state_; }
  void set_command_handler(CommandHandler) override {}
  void set_ui_thread_commands(UiThreadCommands) override {}
  void set_setup(SetupHook) override {}
  void set_window_listener(WindowListener) override {}
  Result<std::unique_ptr<Runner>> build(const ShellConfig&, PermissionTable) override {
    return fail("o shell do Windows ainda não faz parte deste build");
  }

 private:
  StateRegistry state_;
};

}  // namespace

std::unique_ptr<AppBuilder> make_app_builder(int, char**) {
  return std::make_unique<UnavailableBuilder>();
}

}  // namespace pravela::shell::windows
