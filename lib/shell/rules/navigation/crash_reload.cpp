#include "pravela/shell/rules/navigation/crash_reload.hpp"

namespace pravela::shell {

CrashReloadStep CrashReloadRule::process_ended(WebProcessEnd end, Instant now) {
  if (end == WebProcessEnd::EndedByProgram || waiting_) return {};
  const Instant due = reloaded_ ? last_reload_ + kGap : now;
  if (due <= now) {
    reloaded_ = true;
    last_reload_ = now;
    return {.action = CrashReloadStep::Action::ReloadNow};
  }
  waiting_ = true;
  // Rounded up: a timer that fires early would find the gap not yet over.
  return {.action = CrashReloadStep::Action::ReloadLater,
          .delay = std::chrono::ceil<std::chrono::milliseconds>(due - now)};
}

void CrashReloadRule::reload_was_due(Instant now) {
  waiting_ = false;
  reloaded_ = true;
  last_reload_ = now;
}

}  // namespace pravela::shell
