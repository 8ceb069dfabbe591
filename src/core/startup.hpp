// Start-up: assembles the shell with the application's facilities and callbacks, builds it and
// runs its event loop.
#pragma once

#include <ostream>

#include "pravela/shell/app.hpp"

namespace pravela::core {

inline constexpr std::string_view kStartFailedMessage = "o app da Pravela não conseguiu iniciar";

// Installs the five facilities in their order, registers HiddenPages and the callbacks.
void assemble(shell::AppBuilder& builder);

// The shell configuration of this build.
shell::ShellConfig shell_config();

// Assembles, builds and runs; answers the process's exit status. A build failure is reported
// on `errors` with the start-up failure message and ends with status 1. A second launch ends
// inside the build (the shell's doing).
int run_application(shell::AppBuilder& builder, std::ostream& errors);

}  // namespace pravela::core
