#include "web/outage.hpp"

#include <gio/gio.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pravela/shell/rules/page/site_permissions.hpp"
#include "pravela/url/url.hpp"
#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

LoadFailureKind io_failure(int code) {
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
      return LoadFailureKind::Refused;
    case G_IO_ERROR_TIMED_OUT:
      return LoadFailureKind::TimedOut;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_UNREACHABLE:
      return LoadFailureKind::NetworkDown;
    // The engine names the loads it stops itself (a newer load, a policy) with its own error;
    // the network library's cancel reaches a view only for a connection that ended on its own,
    // as a refused certificate sometimes does, and left alone it leaves the engine's bare
    // "Operation was cancelled" for good.
    case G_IO_ERROR_CANCELLED:
    case G_IO_ERROR_CONNECTION_CLOSED:
    case G_IO_ERROR_PARTIAL_INPUT:
      return LoadFailureKind::ConnectionLost;
    default:
      return LoadFailureKind::Other;
  }
}

// The engine passes the network library's errors through with their own domains, and its own
// for what it decided itself (policy changes, downloads, cancelled loads).
LoadFailureKind failure_kind(const GError* error) {
  if (error == nullptr) return LoadFailureKind::Other;
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
      error->domain == WEBKIT_DOWNLOAD_ERROR) {
    return LoadFailureKind::Cancelled;
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    return error->code == WEBKIT_NETWORK_ERROR_CANCELLED ? LoadFailureKind::Cancelled
                                                         : LoadFailureKind::Other;
  }
  if (error->domain == G_IO_ERROR) return io_failure(error->code);
  if (error->domain == G_RESOLVER_ERROR) return LoadFailureKind::NameNotResolved;
  if (error->domain == G_TLS_ERROR) return LoadFailureKind::Certificate;
  return LoadFailureKind::Other;
}

std::string site_of(const std::string& address) {
  std::optional<url::Url> parsed = url::parse(address);
  if (!parsed || parsed->hostname().empty()) return address;
  return parsed->hostname();
}

bool is_web_address(std::string_view address) {
  return address.starts_with("https:") || address.starts_with("http:");
}

std::string_view without_fragment(std::string_view address) {
  return address.substr(0, address.find('#'));
}

void stop_timer(OutageTracking& outage) {
  if (outage.retry_source != 0) g_source_remove(outage.retry_source);
  outage.retry_source = 0;
}

void retry(WindowEntry& entry) {
  OutageTracking& outage = entry.outage;
  stop_timer(outage);
  outage.state.retry_loading = true;
  webkit_web_view_load_uri(entry.view, outage.state.failed_address->c_str());
}

// The source is removed with the entry's signals, so the entry is alive whenever this runs.
gboolean on_retry_due(gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  entry.outage.retry_source = 0;
  retry_outage_now(entry, RetryTrigger::Timer);
  return G_SOURCE_REMOVE;
}

void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  if (!entry.outage.state.failed_address || !available) return;
  retry_outage_now(entry, RetryTrigger::NetworkBack);
}

// The program's own pages are those the permission table trusts in the window; a page the panel
// led to is not, and its failure must not read as the panel's.
FailedPage whose_page(const WindowEntry& entry, const std::string& address) {
  std::optional<url::Url> page = url::parse(address);
  bool own = page && may_ask_for_permissions(entry.context->permissions, entry.label, *page,
                                             entry.channel_window);
  return own ? FailedPage::Program : FailedPage::Other;
}

void schedule_retry(WindowEntry& entry, std::chrono::seconds delay) {
  stop_timer(entry.outage);
  entry.outage.retry_source =
      g_timeout_add_seconds(static_cast<guint>(delay.count()), on_retry_due, &entry);
}

void count_failure(OutageTracking& outage, const std::string& address) {
  outage.state.failed_address = address;
  outage.state.failures += 1;
  outage.state.retry_loading = false;
}

bool show_failure(WindowEntry& entry, const std::string& address, LoadFailureKind kind) {
  std::optional<FailurePage> page =
      failure_page(kind, site_of(address), whose_page(entry, address));
  if (!page) return false;
  OutageTracking& outage = entry.outage;
  page->way_back = way_back(address, outage.home);
  count_failure(outage, address);
  // Before the load: the document's channel question comes right after its commit.
  outage.failure_document = true;
  // No base address: the document is about:blank, of no site's origin, standing for the failed
  // address only in the view's history and address (a reload loads that address again).
  std::string html = failure_page_html(*page, address);
  webkit_web_view_load_alternate_html(entry.view, html.c_str(), address.c_str(), nullptr);
  schedule_retry(entry, retry_delay(outage.state.failures));
  return true;
}

// The committed document is the site's answer that it is down for a moment: it stays shown, and
// the address is loaded again on the outage schedule.
bool keep_server_answer(WindowEntry& entry, const MainAnswer& answer) {
  if (!entry.channel_window ||
      !retries_server_answer(answer.status, answer.method, whose_page(entry, answer.address))) {
    return false;
  }
  OutageTracking& outage = entry.outage;
  count_failure(outage, answer.address);
  std::cerr << "The site answered " << answer.status << " for " << answer.address
            << "; loading it again later" << std::endl;
  schedule_retry(entry, server_answer_delay(outage.state.failures, answer.retry_after,
                                            std::chrono::system_clock::now()));
  return true;
}

}  // namespace

void watch_outages(WindowEntry& entry) {
  if (!entry.channel_window) return;
  g_signal_connect(g_network_monitor_get_default(), "network-changed",
                   G_CALLBACK(on_network_changed), &entry);
  entry.outage.watching_network = true;
}

void forget_outages(WindowEntry& entry) {
  stop_timer(entry.outage);
  if (entry.outage.watching_network) {
    g_signal_handlers_disconnect_by_data(g_network_monitor_get_default(), &entry);
    entry.outage.watching_network = false;
  }
}

bool shows_failure_page(const WindowEntry& entry) {
  return entry.outage.failure_document;
}

void note_navigation_action(WindowEntry& entry, const char* target) {
  // The failure page's own load is about:blank; any web address is a load that replaces it.
  if (!entry.outage.failure_document || target == nullptr || !is_web_address(target)) return;
  entry.outage.failure_document = false;
  entry.outage.state.retry_loading = true;
}

void note_host_load(WindowEntry& entry) {
  if (!entry.outage.state.failed_address) return;
  // The host's own load replaces the retry: a window brought back right after it must not load
  // the old address over it.
  stop_timer(entry.outage);
  entry.outage.failure_document = false;
  entry.outage.state.retry_loading = true;
}

void note_main_answer(WindowEntry& entry, WebKitURIRequest* request, WebKitURIResponse* response) {
  const char* address = webkit_uri_response_get_uri(response);
  const char* method = webkit_uri_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* retry_after =
      headers != nullptr ? soup_message_headers_get_one(headers, "Retry-After") : nullptr;
  entry.outage.answer =
      MainAnswer{.address = address != nullptr ? address : "",
                 .status = static_cast<int>(webkit_uri_response_get_status_code(response)),
                 // The engine leaves a plain GET without a method of its own.
                 .method = method != nullptr ? method : "GET",
                 .retry_after = retry_after != nullptr ? retry_after : ""};
}

void note_committed(WindowEntry& entry, const char* address) {
  OutageTracking& outage = entry.outage;
  // Only the answer of the document committed now counts: an answer whose load was stopped
  // before its commit is stale.
  std::optional<MainAnswer> answer = std::exchange(outage.answer, std::nullopt);
  if (outage.failure_document) return;  // the failure page itself
  if (answer && address != nullptr &&
      without_fragment(answer->address) == without_fragment(address)) {
    // The view's address keeps the fragment the answer's lacks: a retry goes back to it.
    answer->address = address;
    if (keep_server_answer(entry, *answer)) return;
  }
  stop_timer(outage);
  outage.state = {};
}

bool take_load_failure(WindowEntry& entry, const char* failing_uri, const GError* error) {
  if (!entry.channel_window || failing_uri == nullptr || !is_web_address(failing_uri)) {
    return false;
  }
  LoadFailureKind kind = failure_kind(error);
  if (kind != LoadFailureKind::Cancelled && error != nullptr) {
    // The page says it in plain words; the log keeps the engine's own for whoever looks into it.
    std::cerr << "Cannot load " << failing_uri << ": " << error->message << " ("
              << g_quark_to_string(error->domain) << " " << error->code << ")" << std::endl;
  }
  if (kind == LoadFailureKind::Cancelled) {
    // A newer load took over, or the policy stopped this one: whatever shows stays.
    entry.outage.state.retry_loading = false;
    return false;
  }
  return show_failure(entry, failing_uri, kind);
}

bool take_certificate_failure(WindowEntry& entry, const char* failing_uri) {
  if (!entry.channel_window || failing_uri == nullptr) return false;
  return show_failure(entry, failing_uri, LoadFailureKind::Certificate);
}

void retry_outage_now(WindowEntry& entry, RetryTrigger trigger) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  bool available = g_network_monitor_get_network_available(monitor);
  if (!retry_now(entry.outage.state, trigger, available)) return;
  retry(entry);
}

}  // namespace pravela::shell::gtk
