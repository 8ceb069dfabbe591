// The entry point's way to the GTK shell; nothing GTK leaks through this header.
#pragma once

#include <memory>

#include "pravela/shell/app.hpp"

namespace pravela::shell::gtk {

// The builder of the real desktop shell, reading the process's command line.
std::unique_ptr<AppBuilder> make_app_builder(int argc, char** argv);

}  // namespace pravela::shell::gtk
