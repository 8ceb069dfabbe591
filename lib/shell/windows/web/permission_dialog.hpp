// The program's own permission question on Windows: a task dialog modal to the window that asks,
// in the shared Portuguese wording, with the safe answer ("Bloquear") the default.
#pragma once

#include <optional>

#include <windows.h>

#include "pravela/shell/rules/page/site_permissions.hpp"

namespace pravela::shell::windows {

// The user's answer; nullopt when the dialog was closed without one (or could not be shown).
std::optional<PermissionAnswer> ask_permission(HWND owner, const PermissionQuestion& question);

}  // namespace pravela::shell::windows
