// The entry point: the application on the platform's shell. The process ends inside the event
// loop.
#include <iostream>

#include "core/startup.hpp"
#if defined(_WIN32)
#include "pravela/shell/windows/windows_shell.hpp"
namespace platform = pravela::shell::windows;
#else
#include "pravela/shell/gtk/gtk_shell.hpp"
namespace platform = pravela::shell::gtk;
#endif

int main(int argc, char** argv) {
  std::unique_ptr<pravela::shell::AppBuilder> builder = platform::make_app_builder(argc, argv);
  return pravela::core::run_application(*builder, std::cerr);
}
