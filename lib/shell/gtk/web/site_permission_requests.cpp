#include "web/site_permission_requests.hpp"

#include <optional>
#include <string>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/site_permissions.hpp"
#include "web/site_permission_file.hpp"
#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

std::optional<SitePermission> user_media_kind(WebKitUserMediaPermissionRequest* request) {
  if (webkit_user_media_permission_is_for_display_device(request)) {
    return SitePermission::ScreenCapture;
  }
  bool audio = webkit_user_media_permission_is_for_audio_device(request);
  bool video = webkit_user_media_permission_is_for_video_device(request);
  if (audio && video) return SitePermission::CameraAndMicrophone;
  if (video) return SitePermission::Camera;
  if (audio) return SitePermission::Microphone;
  return std::nullopt;
}

// Kinds the rules do not know (pointer lock, storage access, media plugins ...) are refused.
std::optional<SitePermission> request_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return SitePermission::Geolocation;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return SitePermission::Notifications;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return SitePermission::ClipboardRead;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return SitePermission::ProtectedMedia;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return SitePermission::DeviceList;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    return user_media_kind(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
  }
  return std::nullopt;
}

// The Permissions API's names, as the engine passes them to a query.
std::optional<SitePermission> query_kind(const char* name) {
  std::string_view given = name != nullptr ? name : "";
  if (given == "camera") return SitePermission::Camera;
  if (given == "microphone") return SitePermission::Microphone;
  if (given == "clipboard-read") return SitePermission::ClipboardRead;
  return permission_from_name(given);
}

// The site asking is the window's committed page; only the program's own pages may ask.
struct Asker {
  std::string site;
  bool may_ask = false;
};

Asker asker_of(const WindowEntry& entry) {
  const std::optional<url::Url>& page = entry.navigation.committed;
  if (!page) return {};
  url::Origin origin = page->origin();
  if (origin.is_opaque()) return {};
  return Asker{.site = origin.serialize(),
               .may_ask = may_ask_for_permissions(entry.context->permissions, entry.label, *page,
                                                  entry.channel_window)};
}

struct PendingQuestion {
  GObjectPtr<WebKitPermissionRequest> request;
  std::string identifier;
  std::string site;
  SitePermission kind;
  bool answered = false;
};

constexpr int kAllowResponse = 1;
constexpr int kDenyResponse = 2;

void on_question_answered(GtkDialog* dialog, int response, gpointer data) noexcept {
  auto& pending = *static_cast<PendingQuestion*>(data);
  if (response == kAllowResponse || response == kDenyResponse) {
    PermissionAnswer answer =
        response == kAllowResponse ? PermissionAnswer::Allow : PermissionAnswer::Deny;
    SitePermissionFile::of(pending.identifier).remember(pending.site, pending.kind, answer);
    if (answer == PermissionAnswer::Allow) {
      webkit_permission_request_allow(pending.request.get());
    } else {
      webkit_permission_request_deny(pending.request.get());
    }
    pending.answered = true;
  }
  // Closed without an answer: refused this time, asked again next time.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_question_gone(gpointer data, GClosure*) noexcept {
  auto* pending = static_cast<PendingQuestion*>(data);
  if (!pending->answered) webkit_permission_request_deny(pending->request.get());
  delete pending;
}

void ask(WindowEntry& entry, WebKitPermissionRequest* request, SitePermission kind,
         const std::string& site) {
  PermissionQuestion question = permission_question(kind, site);
  GtkWidget* dialog =
      gtk_message_dialog_new(entry.window.get(), GTK_DIALOG_DESTROY_WITH_PARENT,
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
  std::string deny = "_" + question.deny_label;
  std::string allow = "_" + question.allow_label;
  gtk_dialog_add_button(GTK_DIALOG(dialog), deny.c_str(), kDenyResponse);
  gtk_dialog_add_button(GTK_DIALOG(dialog), allow.c_str(), kAllowResponse);
  // The safe answer is the one a stray Enter gives.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kDenyResponse);
  auto* pending = new PendingQuestion{.request = ref_object(request),
                                      .identifier = entry.context->identifier,
                                      .site = site,
                                      .kind = kind};
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_question_answered), pending,
                        on_question_gone, GConnectFlags{});
  gtk_widget_show(dialog);
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                               gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  std::optional<SitePermission> kind = request_kind(request);
  Asker asker = asker_of(entry);
  if (!kind) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  std::optional<PermissionAnswer> remembered;
  if (asker.may_ask) {
    remembered = SitePermissionFile::of(entry.context->identifier).find(asker.site, *kind);
  }
  switch (permission_step(asker.may_ask, *kind, remembered)) {
    case PermissionStep::Allow:
      webkit_permission_request_allow(request);
      break;
    case PermissionStep::Deny:
      webkit_permission_request_deny(request);
      break;
    case PermissionStep::Ask:
      ask(entry, request, *kind, asker.site);
      break;
  }
  return TRUE;
}

gboolean on_permission_query(WebKitWebView*, WebKitPermissionStateQuery* query,
                             gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  std::optional<SitePermission> kind = query_kind(webkit_permission_state_query_get_name(query));
  if (!kind) return FALSE;  // the engine's own answer for what the rules do not cover
  Asker asker = asker_of(entry);
  // A frame of another origin is not the page that may ask.
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  GCharPtr asking(origin != nullptr ? webkit_security_origin_to_string(origin) : nullptr);
  if (asking == nullptr || asker.site != asking.get()) asker.may_ask = false;
  std::optional<PermissionAnswer> remembered;
  if (asker.may_ask) {
    remembered = SitePermissionFile::of(entry.context->identifier).find(asker.site, *kind);
  }
  switch (permission_state(asker.may_ask, *kind, remembered)) {
    case PermissionState::Granted:
      webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_GRANTED);
      break;
    case PermissionState::Denied:
      webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
      break;
    case PermissionState::Prompt:
      webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_PROMPT);
      break;
  }
  return TRUE;
}

}  // namespace

void connect_permission_requests(WindowEntry& entry) {
  g_signal_connect(entry.view, "permission-request", G_CALLBACK(on_permission_request), &entry);
  g_signal_connect(entry.view, "query-permission-state", G_CALLBACK(on_permission_query), &entry);
}

}  // namespace pravela::shell::gtk
