// A principal window's outage as it goes: what each event of its top-level loads changes, and
// what the back-end carries out in answer (show the failure page, start or stop the retry timer,
// load the failed address again). The back-ends map their engine's events in and own only the
// timer, the network monitor and the view.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/shell/rules/navigation/outage.hpp"

namespace pravela::shell {

// The top-level document's answer on its way to being committed.
struct ServerAnswer {
  std::string address;
  int status = 0;
  std::string method = "GET";
  std::string retry_after;  // as received; empty when absent
};

// What the back-end does after an event.
struct OutageStep {
  enum class Timer { Leave, Start, Stop };
  Timer timer = Timer::Leave;
  std::chrono::seconds delay{0};  // with Timer::Start
  // The failure page to show now, standing for the failed address (which stays the view's
  // address, so that a reload loads it again).
  std::optional<std::string> failure_html;
  // The site's own answer stays shown and is loaded again later.
  bool keeps_server_answer = false;
};

class WindowOutage {
 public:
  // Where the failure page's way back leads: the window's start address, if it has one.
  void set_home(std::optional<std::string> home) { home_ = std::move(home); }

  // A top-level load failed; `whose` says whether the address is the program's own page.
  OutageStep load_failed(const std::string& address, LoadFailureKind kind, FailedPage whose);
  // The top-level document's answer arrived (before its commit).
  void answer_arrived(ServerAnswer answer) { answer_ = std::move(answer); }
  // A top-level document committed at `address`. Only the answer of that document counts: one
  // whose load was stopped before its commit is dropped here.
  OutageStep committed(std::string_view address, FailedPage whose,
                       std::chrono::system_clock::time_point now);
  // The window let a top-level navigation to `target` go ahead: a web address replaces the
  // failure page.
  void navigation_allowed(std::string_view target);
  // The program itself loads an address into the window: the retry gives way to it.
  OutageStep host_load();
  // The timer is due, the network came back, or the user brought the window back: the address
  // to load again now, if any (the back-end stops its timer and loads it).
  std::optional<std::string> retry(RetryTrigger trigger, bool network_available);

  // While the failure page shows, its document gets no channel.
  bool shows_failure_page() const { return failure_document_; }
  const OutageState& state() const { return state_; }

 private:
  void count_failure(const std::string& address);

  OutageState state_;
  std::optional<std::string> home_;
  std::optional<ServerAnswer> answer_;
  bool failure_document_ = false;
};

}  // namespace pravela::shell
