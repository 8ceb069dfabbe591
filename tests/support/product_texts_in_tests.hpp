// A shell config for tests that build an application: the program's own texts, nothing else.
#pragma once

#include "pravela/shell/app.hpp"

namespace pravela::test_support {

shell::ShellConfig config_with_texts();

}  // namespace pravela::test_support
