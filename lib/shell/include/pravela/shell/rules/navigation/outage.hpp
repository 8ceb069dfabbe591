// A principal window whose page could not be loaded: which failures show the program's own
// failure page, what it says, and when the window tries again. The back-ends map their engine's
// errors and events in and carry these answers out; none of them decides on its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pravela::shell {

// Why a top-level load failed, as far as the user is concerned. An answer of the site itself
// (an HTTP 500, say) is a page of the site and never a failure (but see retries_server_answer).
enum class LoadFailureKind {
  Cancelled,        // a newer load, the navigation policy or the user stopped it: no page
  Refused,          // nothing listens at the address
  NameNotResolved,  // the name does not resolve
  TimedOut,
  NetworkDown,     // no route, no network at all
  ConnectionLost,  // the connection closed before an answer came
  Certificate,     // the site's identity could not be checked: never bypassable
  Other,
};

// What the failure page says. There is never a way past a certificate failure: the page has no
// such control, only the retry, which checks the certificate again.
struct FailurePage {
  std::string title;    // the document's title
  std::string heading;  // that the page could not be opened
  std::string reason;   // why, in plain words
  std::string retry_label;
  // Where "Voltar ao painel" leads, when the page offers a way back (see way_back).
  std::optional<std::string> way_back;
};

// Whose page failed: the program's own (the panel, the backoffice), or a page the panel led to,
// which must not read as the panel being down.
enum class FailedPage { Program, Other };

// The page for a failure, or nullopt when the failure shows nothing (the window keeps what it
// shows, as after a cancelled load).
std::optional<FailurePage> failure_page(LoadFailureKind kind, std::string_view site,
                                        FailedPage whose);

// The way back from a failure page: the window's home (the panel's start address) when the page
// that failed is another one. None when the window has no home, or when the home itself failed
// (the retry is the way back then). Addresses that differ only in their fragment are one page.
std::optional<std::string> way_back(std::string_view failed_address,
                                    const std::optional<std::string>& home);

// The whole document of a failure page. It runs no script: the retry button is a link to the
// address that failed and the way back a link to the home, so both go through the window's
// navigation policy like any click.
std::string failure_page_html(const FailurePage& page, std::string_view failed_address);

// How long to wait before the retry after `failures` failures in a row (1 for the first): a few
// seconds at first, doubling up to a minute.
std::chrono::seconds retry_delay(unsigned failures);

// Whether the window keeps the site's own answer shown and loads the address again later: an
// answer that says the server is down for a moment (500, 502, 503, 504, as during a deploy
// behind a proxy) to the program's own page, for a load without a body (GET): a form is never
// posted twice.
bool retries_server_answer(int status, std::string_view method, FailedPage whose);

// The wait before loading again after such an answer, the `failures`th in a row: the outage
// schedule's, or longer when the site's `Retry-After` (given as received, empty when absent)
// asks for it, up to an hour, so a mistaken date far ahead does not stop the retries for good.
std::chrono::seconds server_answer_delay(unsigned failures, std::string_view retry_after,
                                         std::chrono::system_clock::time_point now);

// What may bring the retry forward.
enum class RetryTrigger {
  Timer,        // the wait after the last failure is over
  NetworkBack,  // the system says the network is available again
  WindowShown,  // the user brought the window back (tray, second launch, deep link)
};

// A window's outage: the address that failed and how many times in a row.
struct OutageState {
  // Set while the failure page, or the site's own answer to be retried, is what shows.
  std::optional<std::string> failed_address;
  unsigned failures = 0;
  bool retry_loading = false;  // a retry is under way: a second one would cancel it
};

// Whether to load the failed address again now. The timer retries whatever the network monitor
// says (it can be wrong, and a wait has passed); the network's return only when it is real.
bool retry_now(const OutageState& state, RetryTrigger trigger, bool network_available);

}  // namespace pravela::shell
