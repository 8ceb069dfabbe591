// When a window whose web process died loads its page again. A dead page would stay on screen
// for good, still showing its last picture, so it is reloaded: at once the first time, then no
// sooner than a gap after the last reload, so that a page that kills its process at every load
// comes back once per gap and never in a loop. The back-end feeds in the process's end and the
// time, and carries out the step.
#pragma once

#include <chrono>

namespace pravela::shell {

// Why the web process is gone: the program ended it on purpose, or it died (crash, killed,
// out of memory).
enum class WebProcessEnd { Died, EndedByProgram };

struct CrashReloadStep {
  enum class Action {
    None,        // nothing to do: the program ended the process, or a reload is already waiting
    ReloadNow,   // reload at once; already counted as the last reload
    ReloadLater  // wait `delay`, then reload and tell the rule (reload_was_due)
  };
  Action action = Action::None;
  std::chrono::milliseconds delay{0};
  friend bool operator==(const CrashReloadStep&, const CrashReloadStep&) = default;
};

class CrashReloadRule {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds kGap{10};

  // The web process ended at `now`: what the window does about it.
  [[nodiscard]] CrashReloadStep process_ended(WebProcessEnd end, Instant now);
  // The reload that waited out the gap happens now.
  void reload_was_due(Instant now);

 private:
  Instant last_reload_{};
  bool reloaded_ = false;
  bool waiting_ = false;
};

}  // namespace pravela::shell
