/*
 * Builds the page that stands in for a failed load and works out when to try again. The caller
 * gets the texts from failure_page, may set the link that way_back finds, and passes the result to
 * failure_page_html. The waits grow with the count of failures, and a server's Retry-After can
 * lengthen them. Nothing is remembered here: the failure count and the outage state come from the
 * caller.
 */
#include "pravela/shell/rules/navigation/outage.hpp"

#include <algorithm>
#include <iterator>

#include "pravela/shell/rules/navigation/retry_after.hpp"
#include "pravela/shell/texts.hpp"

#include "pravela/url/url.hpp"

namespace pravela::shell {
namespace {

// What the texts call the page, by whose it is.
struct PageNames {
  Text heading;
  // Replaces the plain heading when the failure is about the certificate.
  Text unsafe_heading;
  Text not_opened;  // ends the certificate's reason
};
constexpr PageNames kProgramPage{Text::PanelFailedHeading, Text::PanelUnsafeHeading,
                                 Text::PanelNotOpened};
constexpr PageNames kOtherPage{Text::PageFailedHeading, Text::PageUnsafeHeading,
                               Text::PageNotOpened};

constexpr std::chrono::seconds kFirstRetry{5};
constexpr std::chrono::seconds kLongestRetry{60};
// The longest wait a server can ask for; a longer request is cut to this.
constexpr std::chrono::seconds kLongestRetryAfter{std::chrono::hours(1)};
// The answers of a server that is down for a moment: internal error, bad gateway, service
// unavailable, gateway timeout.
constexpr int kPassingServerErrors[] = {500, 502, 503, 504};

// The site goes into the text as it is, since failure_page_html escapes the whole reason later.
std::string reason_for(LoadFailureKind kind, std::string_view site, const PageNames& names) {
  switch (kind) {
    case LoadFailureKind::Refused:
      return filled(Text::FailureRefused, {site});
    case LoadFailureKind::NameNotResolved:
      return filled(Text::FailureNameNotResolved, {site});
    case LoadFailureKind::TimedOut:
      return filled(Text::FailureTimedOut, {site});
    case LoadFailureKind::NetworkDown:
      return std::string(text(Text::FailureNetworkDown));
    case LoadFailureKind::ConnectionLost:
      return filled(Text::FailureConnectionLost, {site});
    case LoadFailureKind::Certificate:
      return filled(Text::FailureCertificate, {site, text(names.not_opened)});
    case LoadFailureKind::Other:
    // failure_page returns before asking for a cancelled load's reason, so this case just
    // completes the switch.
    case LoadFailureKind::Cancelled:
      break;
  }
  return filled(Text::FailureOther, {site});
}

// Quotes are escaped as well because the results also go inside quoted href attributes, where a
// bare quote would end the address.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Kept inline, as the page's content policy lets no outside style sheet load.
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;background:#f4f5f7;color:#1f2933;margin:0;display:flex;"
    "align-items:center;justify-content:center;min-height:100vh}"
    "main{max-width:34em;padding:2em}h1{font-size:1.4em;margin:0 0 .6em}"
    "p{line-height:1.5;margin:0 0 1em}.next{color:#52606d;font-size:.9em}"
    "a.retry{display:inline-block;margin-top:.5em;padding:.6em 1.4em;border-radius:6px;"
    "background:#1463b8;color:#fff;text-decoration:none;font-weight:bold}"
    "a.retry:focus{outline:3px solid #8bb8ea}"
    "a.back{display:inline-block;margin:.5em 0 0 .8em;padding:.6em 1.4em;border-radius:6px;"
    "border:1px solid #1463b8;color:#1463b8;text-decoration:none;font-weight:bold}"
    "a.back:focus{outline:3px solid #8bb8ea}";

// The address without its fragment: a fragment names a place in a page, not another page.
std::optional<std::string> page_of(std::string_view address) {
  // Both sides of a comparison go through the parser, so a difference such as an upper-case scheme
  // does not make two pages of one.
  std::optional<url::Url> parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  // A serialized address holds '#' only where its fragment starts.
  std::string href = parsed->href();
  // With no '#' the search gives npos and the whole address is kept; a path "/news#top" becomes
  // "/news".
  return href.substr(0, href.find('#'));
}

}  // namespace

// Gives nothing for a cancelled load, so the caller has no page to put over what is showing. The
// way back starts empty because this function does not know the home address.
std::optional<FailurePage> failure_page(LoadFailureKind kind, std::string_view site,
                                        FailedPage whose) {
  if (kind == LoadFailureKind::Cancelled) return std::nullopt;
  const PageNames& names = whose == FailedPage::Program ? kProgramPage : kOtherPage;
  const bool unsafe = kind == LoadFailureKind::Certificate;
  std::string heading(text(unsafe ? names.unsafe_heading : names.heading));
  return FailurePage{.title = heading,
                     .heading = heading,
                     .reason = reason_for(kind, site, names),
                     .retry_label = std::string(text(Text::FailureRetry)),
                     .way_back = std::nullopt};
}

// Each text that comes from the page or the address passes through escaped; only the fixed markup
// and the style go in raw. Retrying and going back are plain links, which work although the policy
// lets no script run.
std::string failure_page_html(const FailurePage& page, std::string_view failed_address) {
  std::string html;
  html += "<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">";
  // Nothing runs and nothing loads: the page is the program's, whatever address it stands for.
  html +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">";
  html += "<title>" + escaped(page.title) + "</title><style>";
  html += kStyle;
  html += "</style></head><body><main><h1>" + escaped(page.heading) + "</h1><p>" +
          escaped(page.reason) + "</p>";
  html += "<p class=\"next\">O programa tentará novamente sozinho em instantes.</p>";
  html += "<a class=\"retry\" href=\"" + escaped(failed_address) + "\">" +
          escaped(page.retry_label) + "</a>";
  if (page.way_back) {
    html += "<a class=\"back\" href=\"" + escaped(*page.way_back) + "\">" +
            escaped(text(Text::FailureWayBack)) + "</a>";
  }
  html += "</main></body></html>";
  return html;
}

// Gives the home page without its fragment, or nothing when there is no home, it does not parse,
// or it is the very page that failed: the retry link already leads there.
std::optional<std::string> way_back(std::string_view failed_address,
                                    const std::optional<std::string>& home) {
  if (!home) return std::nullopt;
  std::optional<std::string> home_page = page_of(*home);
  if (!home_page) return std::nullopt;
  // A failed address that does not parse yields an empty optional, which never equals the home
  // page, so the way back is still offered.
  if (page_of(failed_address) == home_page) return std::nullopt;
  return home_page;
}

// One failure waits 5 s, then 10, 20 and 40; the fifth doubles to 80 and is cut to 60. Zero
// failures also give 5 s. The loop stops once the limit is reached, so a large count cannot
// overflow the delay.
std::chrono::seconds retry_delay(unsigned failures) {
  std::chrono::seconds delay = kFirstRetry;
  for (unsigned i = 1; i < failures && delay < kLongestRetry; ++i) delay *= 2;
  return std::min(delay, kLongestRetry);
}

bool retries_server_answer(int status, std::string_view method, FailedPage whose) {
  // Repeating a request other than GET could carry out its effect a second time.
  if (whose != FailedPage::Program || method != "GET") return false;
  return std::ranges::find(kPassingServerErrors, status) != std::end(kPassingServerErrors);
}

std::chrono::seconds server_answer_delay(unsigned failures, std::string_view retry_after,
                                         std::chrono::system_clock::time_point now) {
  const std::chrono::seconds scheduled = retry_delay(failures);
  std::optional<std::chrono::seconds> asked = retry_after_wait(retry_after, now);
  if (!asked) return scheduled;
  // The server can lengthen the wait but not shorten it: with 10 s scheduled, a request for 3 s
  // gives 10, one for 120 gives 120, and one for 7200 gives 3600. The inner maximum keeps the
  // upper bound from falling below the lower one, which clamp requires.
  return std::clamp(*asked, scheduled, std::max(scheduled, kLongestRetryAfter));
}

bool retry_now(const OutageState& state, RetryTrigger trigger, bool network_available) {
  // Without a failed address there is nothing to retry, and a retry already loading must not be
  // started over.
  if (!state.failed_address || state.retry_loading) return false;
  switch (trigger) {
    case RetryTrigger::Timer:
    case RetryTrigger::WindowShown:
      return true;
    case RetryTrigger::NetworkBack:
      // The trigger alone is not enough: the network must also be reported as available.
      return network_available;
  }
  return false;
}

}  // namespace pravela::shell
