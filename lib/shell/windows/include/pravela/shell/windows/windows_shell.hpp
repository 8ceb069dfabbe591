// The entry point's way to the Windows shell; nothing of Win32 leaks through this header.
#pragma once

#include <memory>

#include "pravela/shell/app.hpp"

namespace pravela::shell::windows {

// The builder of the Win32 + WebView2 shell. It reads the process's own wide command line: the
// arguments given are those of main, which lose what the system code page cannot hold.
std::unique_ptr<AppBuilder> make_app_builder(int argc, char** argv);

}  // namespace pravela::shell::windows
