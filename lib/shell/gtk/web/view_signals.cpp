// The web view side of a window: navigation decisions (top-level only), new windows, the title,
// load tracking for the channel's admission, and the window's close by its page.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/navigation/crash_reload.hpp"
#include "pravela/shell/rules/navigation/download_response.hpp"
#include "pravela/shell/rules/navigation/navigation_decision.hpp"
#include "pravela/shell/rules/page/blank_page.hpp"
#include "pravela/shell/rules/window/popup_geometry.hpp"
#include "web-extension/protocol.hpp"
#include "web/outage.hpp"
#include "web/page_calls.hpp"
#include "web/page_dialogs.hpp"
#include "web/page_documents.hpp"
#include "web/site_permission_requests.hpp"
#include "web/spell_checking.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {
namespace {

NavigationType navigation_type(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
      break;
  }
  return NavigationType::Other;
}

// Carries the shared decision out to WebKit. True when the navigation goes ahead.
bool apply_decision(WindowEntry& entry, WebKitPolicyDecision* decision,
                    const NavigationQuery& query) {
  bool go = navigation_goes(query, entry.navigation.approved, entry.hooks.navigation,
                            ResponseStage::Asked);
  if (go) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return go;
}

std::optional<url::Url> parse_address(const char* address) {
  return url::parse(address != nullptr ? address : "");
}

bool decide_navigation(WindowEntry& entry, WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::optional<url::Url> target = parse_address(address);
  NavigationQuery query{
      .target = target ? &*target : nullptr,
      .type = navigation_type(webkit_navigation_action_get_navigation_type(action)),
      .stage = NavigationStage::Action};
  if (apply_decision(entry, WEBKIT_POLICY_DECISION(decision), query)) {
    note_navigation_action(entry, address);
  }
  return true;
}

std::string_view disposition_of(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  return disposition != nullptr ? disposition : "";
}

bool decide_response(WindowEntry& entry, WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  if (becomes_download(webkit_response_policy_decision_is_mime_type_supported(decision) != FALSE,
                       disposition_of(response))) {
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  // Iframes are never routed: only the main frame's own document reaches the policy here, after
  // redirects and for navigations that no action asked about (scripts, the host's loads).
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  note_main_answer(entry, request, response);
  std::optional<url::Url> target = parse_address(webkit_uri_request_get_uri(request));
  NavigationQuery query{.target = target ? &*target : nullptr, .stage = NavigationStage::Response};
  ignore(apply_decision(entry, WEBKIT_POLICY_DECISION(decision), query));
  return true;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return decide_navigation(entry, WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // New windows are decided in `create`, which window.open reaches too.
      webkit_policy_decision_use(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return decide_response(entry, WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  WindowTable* table = entry.table;
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // No address is an empty window; one that does not parse is no window at all.
  std::optional<url::Url> target =
      address == nullptr || *address == '\0' ? blank_page() : url::parse(address);
  if (!target) return nullptr;
  PopupRequest request;
  auto environment = std::make_shared<PopupOpener>(view, &request);
  // The requested geometry is known only at ready-to-show, where the shell applies it.
  NewWindowFeatures features{
      .inner_size = std::nullopt,
      .position = std::nullopt,
      .environment = environment,
      .user_activated = webkit_navigation_action_is_user_gesture(action) != FALSE,
      .requested_from = asking_document_of(entry)};
  NewWindowAnswer answer;
  if (entry.hooks.new_window) {
    answer =
        guarded([&] { return entry.hooks.new_window(*target, features); }, NewWindowAnswer::deny());
  } else if (auto built = table->build_default_popup(environment)) {
    answer = NewWindowAnswer::serve(*built);
  }
  environment->end_request();
  if (!answer.window || request.built == nullptr) return nullptr;
  WindowEntry* served = table->entry(answer.window->label());
  if (served == nullptr || served->view != request.built) return nullptr;
  // The window holds the view; WebKit takes a reference of its own.
  return GTK_WIDGET(served->view);
}

void apply_requested_geometry(WindowEntry& entry, const GdkRectangle& reported) {
  const RequestedGeometry asked = requested_popup_geometry(
      {reported.x, reported.y, reported.width, reported.height}, entry.popup.opener_size);
  GtkWindow* window = entry.window.get();
  int scale = scale_of(entry);
  if (asked.size) {
    const auto width = static_cast<gint>(asked.size->width);
    const auto height = static_cast<gint>(asked.size->height);
    gtk_window_set_default_size(window, width, height);
    gtk_window_resize(window, width, height);
    entry.tracker.resized_to({asked.size->width * static_cast<std::uint32_t>(scale),
                              asked.size->height * static_cast<std::uint32_t>(scale)});
  }
  if (asked.position) {
    gtk_window_move(window, asked.position->x, asked.position->y);
    entry.tracker.moved_to({asked.position->x * scale, asked.position->y * scale});
  }
}

void on_ready_to_show(WebKitWebView* view, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  if (entry.popup.ready_seen) return;  // it can come twice
  entry.popup.ready_seen = true;
  if (entry.popup.serving_request) {
    entry.popup.serving_request = false;
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    apply_requested_geometry(entry, geometry);
    GtkWidget* window = GTK_WIDGET(entry.window.get());
    gtk_widget_realize(window);
    ShellContext& context = *entry.context;
    std::string label = entry.label;
    if (context.on_window_created) context.on_window_created(label, GTK_WINDOW(window));
    if (entry.table->entry(label) == nullptr) return;
  }
  if (entry.popup.show_when_ready) {
    entry.popup.show_when_ready = false;
    show_entry(entry, entry.table->take_startup_id());
  }
}

void on_close(WebKitWebView*, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  // The page closes its window as the user would: the listener may keep it.
  GtkWidget* window = GTK_WIDGET(entry.window.get());
  if (request_close(entry) == CloseAnswer::Close) gtk_widget_destroy(window);
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  if (!entry.hooks.title) return;
  // No title yet (a load has just started): the window keeps the one it shows.
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr) return;
  std::shared_ptr<Window> window = entry.table->handle(entry.label);
  TitleHook hook = entry.hooks.title;  // the hook may close the window
  guarded([&] { hook(*window, title); });
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      entry.navigation.load_pending = true;
      break;
    case WEBKIT_LOAD_COMMITTED: {
      entry.navigation.load_pending = false;
      const char* address = webkit_web_view_get_uri(view);
      entry.navigation.committed = url::parse(address != nullptr ? address : "");
      note_page_committed(entry);
      withdraw_permission_questions(entry);
      note_committed(entry, address);
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      entry.navigation.load_pending = false;
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  entry.navigation.load_pending = false;
  if (take_load_failure(entry, failing_uri, error)) return TRUE;
  // A response the hook ignored ends as "frame load interrupted": the page stays as it was,
  // with no error page over it.
  return g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

// Never a way past a certificate the engine refuses: principal windows show why, other windows
// the engine's own error.
gboolean on_tls_failed(WebKitWebView*, gchar* failing_uri, GTlsCertificate*, GTlsCertificateFlags,
                       gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  entry.navigation.load_pending = false;
  return take_certificate_failure(entry, failing_uri);
}

void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  // Same-document changes (fragment, pushState) move the committed address too, but a pending
  // load's address is not a document yet. The view names a load the program starts before the
  // load has even begun, and a same-document change never changes the origin: the page shown is
  // still the one that asks until its replacement commits.
  if (entry.navigation.load_pending) return;
  const char* address = webkit_web_view_get_uri(view);
  std::optional<url::Url> parsed = url::parse(address != nullptr ? address : "");
  if (!parsed || !entry.navigation.committed ||
      !(parsed->origin() == entry.navigation.committed->origin())) {
    return;
  }
  entry.navigation.committed = std::move(parsed);
  note_same_document_change(entry);
}

void reload_after_crash(WindowEntry& entry) {
  webkit_web_view_reload(entry.view);
}

// The source is removed with the entry's signals, so the entry is alive whenever this runs.
gboolean on_crash_reload_due(gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  entry.crash_reload.waiting_source = 0;
  entry.crash_reload.rule.reload_was_due(std::chrono::steady_clock::now());
  reload_after_crash(entry);
  return G_SOURCE_REMOVE;
}

void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                           gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  withdraw_permission_questions(entry);  // the page that asked is gone
  const WebProcessEnd end = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API
                                ? WebProcessEnd::EndedByProgram
                                : WebProcessEnd::Died;
  const CrashReloadStep step =
      entry.crash_reload.rule.process_ended(end, std::chrono::steady_clock::now());
  switch (step.action) {
    case CrashReloadStep::Action::None:
      return;
    case CrashReloadStep::Action::ReloadNow:
      reload_after_crash(entry);
      return;
    case CrashReloadStep::Action::ReloadLater:
      entry.crash_reload.waiting_source =
          g_timeout_add(static_cast<guint>(step.delay.count()), on_crash_reload_due, &entry);
      return;
  }
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  if (g_strcmp0(webkit_user_message_get_name(message), protocol::kOtherOriginMessage) == 0) {
    note_other_origin_document(entry);
    return TRUE;
  }
  return receive_page_call(entry, view, message);
}

}  // namespace

void connect_view_signals(WindowEntry& entry) {
  WebKitWebView* view = entry.view;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &entry);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &entry);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready_to_show), &entry);
  g_signal_connect(view, "close", G_CALLBACK(on_close), &entry);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &entry);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &entry);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &entry);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), &entry);
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_uri_changed), &entry);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_terminated), &entry);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), &entry);
  watch_outages(entry);
  watch_editable_focus(entry);
  connect_permission_requests(entry);
  connect_page_dialogs(entry);
}

}  // namespace pravela::shell::gtk
