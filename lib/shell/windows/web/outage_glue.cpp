#include "web/outage_glue.hpp"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/com_ptr.hpp"
#include "common/wide.hpp"
#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {
namespace {

LoadFailureKind failure_kind(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return LoadFailureKind::Certificate;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
      return LoadFailureKind::Refused;
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return LoadFailureKind::NameNotResolved;
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
      return LoadFailureKind::TimedOut;
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
      return LoadFailureKind::NetworkDown;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
      return LoadFailureKind::ConnectionLost;
    // A newer navigation or the navigation decision stopped it; a site that asks for a login
    // answered, and its own page is what the user deals with.
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED:
      return LoadFailureKind::Cancelled;
    default:
      return LoadFailureKind::Other;
  }
}

// The program's own pages are those the permission table trusts in the window; a page the panel
// led to is not, and its failure must not read as the panel's.
FailedPage whose_page(const WindowEntry& entry, const std::string& address) {
  std::optional<url::Url> page = url::parse(address);
  bool own = page && may_ask_for_permissions(entry.context->permissions, entry.label, *page,
                                             entry.channel_window);
  return own ? FailedPage::Program : FailedPage::Other;
}

void CALLBACK on_retry_due(HWND window, UINT, UINT_PTR timer, DWORD) noexcept {
  KillTimer(window, timer);
  if (WindowEntry* entry = entry_of_window(window)) {
    retry_outage_now(*entry, RetryTrigger::Timer);
  }
}

void follow_timer(WindowEntry& entry, const OutageStep& step) {
  if (step.timer == OutageStep::Timer::Leave) return;
  KillTimer(entry.window, kOutageRetryTimer);
  if (step.timer == OutageStep::Timer::Start) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(step.delay);
    SetTimer(entry.window, kOutageRetryTimer, static_cast<UINT>(milliseconds.count()),
             on_retry_due);
  }
}

std::string text_of(ICoreWebView2NavigationStartingEventArgs* args) {
  CoString address;
  return SUCCEEDED(args->get_Uri(address.out())) ? to_utf8(address.get()) : std::string();
}

// The navigation the view goes on with, by its id: NavigationCompleted names no address.
void on_starting(WindowEntry& entry, ICoreWebView2NavigationStartingEventArgs* args) {
  BOOL cancelled = FALSE;
  UINT64 id = 0;
  if (FAILED(args->get_Cancel(&cancelled)) || cancelled || FAILED(args->get_NavigationId(&id))) {
    return;
  }
  std::string address = text_of(args);
  entry.outage.rule.navigation_allowed(address);
  entry.outage.navigation = {id, std::move(address)};
}

void on_committed(WindowEntry& entry, ICoreWebView2ContentLoadingEventArgs* args) {
  BOOL error_page = FALSE;
  // The runtime's own error page stands for a failure that NavigationCompleted reports next.
  if (SUCCEEDED(args->get_IsErrorPage(&error_page)) && error_page) return;
  // A document of the site committed: whatever NavigationCompleted then says of this navigation
  // (the runtime reports a 5xx as unsuccessful), the site's own answer is what shows.
  entry.outage.navigation.reset();
  CoString source;
  std::string address;
  if (SUCCEEDED(entry.web.view->get_Source(source.out()))) address = to_utf8(source.get());
  OutageStep step = entry.outage.rule.committed(address, whose_page(entry, address),
                                                std::chrono::system_clock::now());
  if (step.keeps_server_answer) {
    std::fprintf(stderr,
                 "The site's answer to %s says it is down for a moment; loading it again later\n",
                 address.c_str());
  }
  follow_timer(entry, step);
}

void on_completed(WindowEntry& entry, ICoreWebView2NavigationCompletedEventArgs* args) {
  BOOL success = TRUE;
  UINT64 id = 0;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  if (FAILED(args->get_IsSuccess(&success)) || success || FAILED(args->get_NavigationId(&id)) ||
      FAILED(args->get_WebErrorStatus(&status)) || !entry.outage.navigation ||
      entry.outage.navigation->first != id) {
    return;
  }
  const std::string address = entry.outage.navigation->second;
  LoadFailureKind kind = failure_kind(status);
  if (kind != LoadFailureKind::Cancelled) {
    // The page says it in plain words; the log keeps the runtime's own for whoever looks.
    std::fprintf(stderr, "Cannot load %s: web error status %d\n", address.c_str(),
                 static_cast<int>(status));
  }
  OutageStep step = entry.outage.rule.load_failed(address, kind, whose_page(entry, address));
  if (!step.failure_html) return;
  std::wstring html = to_wide(*step.failure_html);
  entry.web.view->NavigateToString(html.c_str());
  follow_timer(entry, step);
}

std::string_view without_fragment(std::string_view address) {
  return address.substr(0, address.find('#'));
}

std::string header_of(ICoreWebView2WebResourceResponseView* response, const wchar_t* name) {
  ComPtr<ICoreWebView2HttpResponseHeaders> headers;
  BOOL present = FALSE;
  CoString value;
  if (FAILED(response->get_Headers(headers.out())) || !headers ||
      FAILED(headers->Contains(name, &present)) || !present ||
      FAILED(headers->GetHeader(name, value.out()))) {
    return {};
  }
  return to_utf8(value.get());
}

// The response names its request, not the navigation: it is the top-level document's when its
// address is the navigation's (a frame or an image at the very same address is not told apart).
void on_response(WindowEntry& entry, ICoreWebView2WebResourceResponseReceivedEventArgs* args) {
  if (!entry.outage.navigation) return;
  ComPtr<ICoreWebView2WebResourceRequest> request;
  ComPtr<ICoreWebView2WebResourceResponseView> response;
  CoString address;
  CoString method;
  int status = 0;
  if (FAILED(args->get_Request(request.out())) || !request ||
      FAILED(args->get_Response(response.out())) || !response ||
      FAILED(request->get_Uri(address.out())) || FAILED(request->get_Method(method.out())) ||
      FAILED(response->get_StatusCode(&status))) {
    return;
  }
  std::string answered = to_utf8(address.get());
  if (without_fragment(answered) != without_fragment(entry.outage.navigation->second)) return;
  entry.outage.rule.answer_arrived(
      ServerAnswer{.address = std::move(answered),
                   .status = status,
                   .method = to_utf8(method.get()),
                   .retry_after = header_of(response.get(), L"Retry-After")});
}

}  // namespace

void outage_on_response_received(WindowEntry& entry,
                                 ICoreWebView2WebResourceResponseReceivedEventArgs* args) {
  if (entry.channel_window) on_response(entry, args);
}

void outage_on_navigation_starting(WindowEntry& entry,
                                   ICoreWebView2NavigationStartingEventArgs* args) {
  if (entry.channel_window) on_starting(entry, args);
}

void outage_on_content_loading(WindowEntry& entry, ICoreWebView2ContentLoadingEventArgs* args) {
  if (entry.channel_window) on_committed(entry, args);
}

void outage_on_navigation_completed(WindowEntry& entry,
                                    ICoreWebView2NavigationCompletedEventArgs* args) {
  if (entry.channel_window) on_completed(entry, args);
}

void retry_outage_now(WindowEntry& entry, RetryTrigger trigger) {
  // The network's return comes here only once the system says the network is there.
  std::optional<std::string> address = entry.outage.rule.retry(trigger, true);
  if (!address || !entry.web.view) return;
  KillTimer(entry.window, kOutageRetryTimer);
  std::wstring wide = to_wide(*address);
  entry.web.view->Navigate(wide.c_str());
}

void retry_every_outage(WindowTable& table, RetryTrigger trigger) {
  for (const std::string& label : table.labels()) {
    if (WindowEntry* entry = table.entry(label)) retry_outage_now(*entry, trigger);
  }
}

void note_host_load(WindowEntry& entry) {
  follow_timer(entry, entry.outage.rule.host_load());
}

}  // namespace pravela::shell::windows
