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

bool is_web_address(std::string_view address) {
  return address.starts_with("https:") || address.starts_with("http:");
}

void stop_timer(OutageTracking& outage) {
  if (outage.retry_source != 0) g_source_remove(outage.retry_source);
  outage.retry_source = 0;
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
  if (!available) return;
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

// Carries out the timer of a step of the shared rule.
void follow_timer(WindowEntry& entry, const OutageStep& step) {
  if (step.timer == OutageStep::Timer::Leave) return;
  stop_timer(entry.outage);
  if (step.timer == OutageStep::Timer::Start) {
    entry.outage.retry_source =
        g_timeout_add_seconds(static_cast<guint>(step.delay.count()), on_retry_due, &entry);
  }
}

bool show_failure(WindowEntry& entry, const std::string& address, LoadFailureKind kind) {
  OutageStep step = entry.outage.rule.load_failed(address, kind, whose_page(entry, address));
  if (!step.failure_html) return false;
  // No base address: the document is about:blank, of no site's origin, standing for the failed
  // address only in the view's history and address (a reload loads that address again).
  webkit_web_view_load_alternate_html(entry.view, step.failure_html->c_str(), address.c_str(),
                                      nullptr);
  follow_timer(entry, step);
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
  return entry.outage.rule.shows_failure_page();
}

void note_navigation_action(WindowEntry& entry, const char* target) {
  if (target != nullptr) entry.outage.rule.navigation_allowed(target);
}

void note_host_load(WindowEntry& entry) {
  follow_timer(entry, entry.outage.rule.host_load());
}

void note_main_answer(WindowEntry& entry, WebKitURIRequest* request, WebKitURIResponse* response) {
  const char* address = webkit_uri_response_get_uri(response);
  const char* method = webkit_uri_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* retry_after =
      headers != nullptr ? soup_message_headers_get_one(headers, "Retry-After") : nullptr;
  entry.outage.rule.answer_arrived(
      ServerAnswer{.address = address != nullptr ? address : "",
                   .status = static_cast<int>(webkit_uri_response_get_status_code(response)),
                   // The engine leaves a plain GET without a method of its own.
                   .method = method != nullptr ? method : "GET",
                   .retry_after = retry_after != nullptr ? retry_after : ""});
}

void note_committed(WindowEntry& entry, const char* address) {
  const std::string committed = address != nullptr ? address : "";
  OutageStep step = entry.outage.rule.committed(committed, whose_page(entry, committed),
                                                std::chrono::system_clock::now());
  if (step.keeps_server_answer) {
    std::cerr << "The site's answer to " << committed
              << " says it is down for a moment; loading it again later" << std::endl;
  }
  follow_timer(entry, step);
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
  return show_failure(entry, failing_uri, kind);
}

bool take_certificate_failure(WindowEntry& entry, const char* failing_uri) {
  if (!entry.channel_window || failing_uri == nullptr) return false;
  return show_failure(entry, failing_uri, LoadFailureKind::Certificate);
}

void retry_outage_now(WindowEntry& entry, RetryTrigger trigger) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  bool available = g_network_monitor_get_network_available(monitor);
  std::optional<std::string> address = entry.outage.rule.retry(trigger, available);
  if (!address) return;
  stop_timer(entry.outage);
  webkit_web_view_load_uri(entry.view, address->c_str());
}

}  // namespace pravela::shell::gtk
