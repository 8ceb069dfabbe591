/*
 * Provides the builder that starts the Windows application: it takes the assembly gathered by the
 * base class, starts the application from it and wraps the application's run in a runner. A
 * failure at either step is returned in place of a runner.
 */
#include "pravela/shell/windows/windows_shell.hpp"

#include <vector>

#include "app/shell_options.hpp"
#include "app/windows_app.hpp"
#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

class WindowsAppBuilder final : public AssemblingBuilder {
 public:
  WindowsAppBuilder(std::vector<std::string> argv, ShellOptions options)
      : AssemblingBuilder(std::move(argv)), options_(options) {}

  Result<std::unique_ptr<Runner>> build(const ShellConfig& config,
                                        PermissionTable permissions) override {
    Result<AppAssembly> assembly = take_assembly(config);
    if (!assembly) return failure_of(assembly);
    Result<WindowsApp*> app =
        WindowsApp::start(std::move(*assembly), config, std::move(permissions), options_);
    if (!app) return failure_of(app);
    keep_until_exit(*app);
    // The lambda copies the bare pointer and keeps nothing alive, so the application must outlive
    // the runner.
    return std::make_unique<LoopRunner>(**app, [app = *app] { return app->run(); });
  }

 private:
  ShellOptions options_;
};

}  // namespace

std::unique_ptr<AppBuilder> make_app_builder(ShellOptions options) {
  // The wide command line: the narrow argv of main loses what the system code page cannot hold.
  return std::make_unique<WindowsAppBuilder>(command_line_arguments(), options);
}

// The parameters stay unnamed because the other overload reads the arguments from the wide command
// line.
std::unique_ptr<AppBuilder> make_app_builder(int, char**) {
  return make_app_builder(ShellOptions{});
}

}  // namespace pravela::shell::windows
