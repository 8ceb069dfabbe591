/*
 * Turns the program's command line into an app builder whose build step starts the GTK application
 * and wraps its event loop in a runner.
 */
#include "pravela/shell/gtk/gtk_shell.hpp"

#include <vector>

#include "app/gtk_app.hpp"

namespace pravela::shell::gtk {
namespace {

class GtkAppBuilder final : public AssemblingBuilder {
 public:
  using AssemblingBuilder::AssemblingBuilder;

  Result<std::unique_ptr<Runner>> build(const ShellConfig& config,
                                        PermissionTable permissions) override {
    Result<AppAssembly> assembly = take_assembly(config);
    if (!assembly) return failure_of(assembly);
    Result<GtkApp*> app = GtkApp::start(std::move(*assembly), config, std::move(permissions));
    if (!app) return failure_of(app);
    keep_until_exit(*app);
    // The runner calls run(), which blocks until the application exits.
    return std::make_unique<LoopRunner>(**app, [app = *app] { return app->run(); });
  }
};

}  // namespace

std::unique_ptr<AppBuilder> make_app_builder(int argc, char** argv) {
  std::vector<std::string> arguments;
  // Stops at argc or at the first null entry, so a null argv gives an empty list.
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return std::make_unique<GtkAppBuilder>(std::move(arguments));
}

}  // namespace pravela::shell::gtk
