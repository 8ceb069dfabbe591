// The entry point: the application on the GTK shell. The process ends inside the event loop.
#include <iostream>

#include "core/startup.hpp"
#include "pravela/shell/gtk/gtk_shell.hpp"

int main(int argc, char** argv) {
  std::unique_ptr<pravela::shell::AppBuilder> builder =
      pravela::shell::gtk::make_app_builder(argc, argv);
  return pravela::core::run_application(*builder, std::cerr);
}
