/*
 * Answers WebKit's permission requests and permission-state queries for a window's view. A request
 * is mapped to a kind, its asker is worked out, and the remembered answer is looked up;
 * permission_step then allows, denies or asks. Asking puts the request in the window's
 * OpenQuestions queue and may open a dialog, whose response is remembered and passed on to the
 * waiting requests. A query takes the same path to a state but opens no dialog. Hiding the window
 * or withdrawing its questions refuses what still waits, and nothing is remembered then.
 */
#include "web/site_permission_requests.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/page/permission_questions.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "web/page_documents.hpp"
#include "web/site_permission_file.hpp"
#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

// The display check comes first and decides alone. A request for both devices becomes the single
// kind CameraAndMicrophone, so it is one question and one remembered answer, not two. With none of
// the three, the empty result makes on_permission_request deny.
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
  // A null name is treated as an empty one, since a string_view must not be built from a null
  // pointer.
  std::string_view given = name != nullptr ? name : "";
  if (given == "camera") return SitePermission::Camera;
  if (given == "microphone") return SitePermission::Microphone;
  if (given == "clipboard-read") return SitePermission::ClipboardRead;
  return permission_from_name(given);
}

// The engine names no frame for a request: the asker is the top document while nothing of
// another origin is in the page, else nobody, refused.
PermissionAsker asker_of(const WindowEntry& entry) {
  return permission_asker(entry.context->permissions, entry.label, entry.channel_window,
                          asking_document_of(entry), entry.navigation.committed);
}

using Request = GObjectPtr<WebKitPermissionRequest>;

// Gives one answer to each request in the list. The references belong to the caller's vector and
// are dropped with it.
void settle(const std::vector<Request>& requests, bool allow) {
  for (const Request& request : requests) {
    if (allow) {
      webkit_permission_request_allow(request.get());
    } else {
      webkit_permission_request_deny(request.get());
    }
  }
}

}  // namespace

// Shared between the WindowEntry and the signal data of a dialog, each holding a shared_ptr, so
// the state lasts until the later of the two lets go.
struct OpenQuestions {
  PermissionQuestions<Request> queue;
  GtkWindow* parent = nullptr;  // the window: a question never outlives it
  std::string identifier;       // whose file remembers the answers
  GtkWidget* shown = nullptr;   // the dialog of queue.shown()
};

namespace {

// Both codes are positive because GTK's own response codes are negative: closing the dialog gives
// GTK_RESPONSE_DELETE_EVENT, which is -4, and so can't be taken for an answer.
constexpr int kAllowResponse = 1;
constexpr int kDenyResponse = 2;

void show_question(const std::shared_ptr<OpenQuestions>& questions);

void on_question_answered(GtkDialog* dialog, int response, gpointer data) noexcept {
  // The handler's data is deleted by on_question_gone when the connection is released; this copy
  // keeps the state usable to the end of the function.
  std::shared_ptr<OpenQuestions> questions = *static_cast<std::shared_ptr<OpenQuestions>*>(data);
  if (questions->shown != GTK_WIDGET(dialog)) return;
  questions->shown = nullptr;
  // Copied rather than referenced, because answered() moves the queue on while the site and kind
  // are still needed below.
  const QuestionSubject subject = *questions->queue.shown();
  std::vector<Request> requests = questions->queue.answered();
  if (response == kAllowResponse || response == kDenyResponse) {
    PermissionAnswer answer =
        response == kAllowResponse ? PermissionAnswer::Allow : PermissionAnswer::Deny;
    // Remembered before the requests are settled, so a page that asks again as soon as it has its
    // answer meets the new one.
    SitePermissionFile::of(questions->identifier).remember(subject.site, subject.kind, answer);
    settle(requests, answer == PermissionAnswer::Allow);
  } else {
    // Closed without an answer: refused this time, asked again next time.
    settle(requests, false);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (questions->queue.shown() != nullptr) show_question(questions);
}

// Gone with its window, unanswered: every request of the window is refused.
void on_question_gone(gpointer data, GClosure*) noexcept {
  auto* held = static_cast<std::shared_ptr<OpenQuestions>*>(data);
  // The delete below may drop a last reference, so the state is held here first.
  std::shared_ptr<OpenQuestions> questions = *held;
  delete held;
  // withdraw_permission_questions settles the requests and clears shown before it destroys the
  // dialog, so on that path nothing is left to refuse.
  if (questions->shown == nullptr) return;
  questions->shown = nullptr;
  settle(questions->queue.withdraw_all(), false);
}

// Modal to its own window only: a group of its own keeps the other windows usable.
void make_modal_to(GtkWindow* dialog, GtkWindow* parent) {
  // Windows without a group of their own share GTK's default one, where a modal dialog would block
  // them all.
  if (!gtk_window_has_group(parent)) {
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, parent);
    // The window holds its own reference to the group, so this one can go.
    g_object_unref(group);
  }
  // Joined before the dialog is modal and shown, because a modal grab reaches only the windows of
  // its own group.
  gtk_window_group_add_window(gtk_window_get_group(parent), dialog);
  gtk_window_set_modal(dialog, TRUE);
}

void show_question(const std::shared_ptr<OpenQuestions>& questions) {
  // The queue must have a current question: the pointer is used unchecked, so callers come here
  // only after add returned Show or after testing shown().
  const QuestionSubject& subject = *questions->queue.shown();
  PermissionQuestion question = permission_question(subject.kind, subject.site);
  GtkWidget* dialog =
      gtk_message_dialog_new(questions->parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
  // The text goes in as an argument of "%s", here and above, so a percent sign in it is not read
  // as a format.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.kept.c_str());
  // The underscore marks the Alt key of the button: a label "Deny" becomes "_Deny" and answers to
  // Alt+D.
  std::string deny = "_" + question.deny_label;
  std::string allow = "_" + question.allow_label;
  gtk_dialog_add_button(GTK_DIALOG(dialog), deny.c_str(), kDenyResponse);
  gtk_dialog_add_button(GTK_DIALOG(dialog), allow.c_str(), kAllowResponse);
  // The safe answer is the one a stray Enter gives.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kDenyResponse);
  make_modal_to(GTK_WINDOW(dialog), questions->parent);
  // Recorded before the dialog can respond, as on_question_answered ignores a dialog that is not
  // the one in shown.
  questions->shown = dialog;
  // The connection owns this heap-allocated shared_ptr; on_question_gone is its destroy notify and
  // deletes it.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_question_answered),
                        new std::shared_ptr<OpenQuestions>(questions), on_question_gone,
                        GConnectFlags{});
  gtk_widget_show(dialog);
}

void ask(WindowEntry& entry, WebKitPermissionRequest* request, SitePermission kind,
         const std::string& site) {
  // No question stands alone on the desktop: a window out of sight refuses for now.
  if (!gtk_widget_get_visible(GTK_WIDGET(entry.window.get()))) {
    webkit_permission_request_deny(request);
    return;
  }
  // Made at the first question and reused for later ones of the same window.
  if (!entry.questions) {
    entry.questions = std::make_shared<OpenQuestions>();
    entry.questions->parent = entry.window.get();
    entry.questions->identifier = entry.context->identifier;
  }
  // The answer comes after the signal handler has returned, so the queue is given its own
  // reference to the request.
  QuestionArrival arrival =
      entry.questions->queue.add(QuestionSubject{site, kind}, ref_object(request));
  if (arrival == QuestionArrival::Show) show_question(entry.questions);
}

void on_window_hidden(GtkWidget*, gpointer data) noexcept {
  withdraw_permission_questions(*static_cast<WindowEntry*>(data));
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                               gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  std::optional<SitePermission> kind = request_kind(request);
  if (!kind) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  PermissionAsker asker = asker_of(entry);
  std::optional<PermissionAnswer> remembered;
  // For an asker that may not ask, the file is not consulted and remembered stays empty.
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
      // The handler is noexcept, so an exception escaping from ask would end the program; when
      // guarded gives false the request is denied instead. The lambda returns true even if ask
      // itself refused because the window is hidden, so that request is not denied a second time.
      if (!guarded(
              [&] {
                ask(entry, request, *kind, asker.site);
                return true;
              },
              false)) {
        webkit_permission_request_deny(request);
      }
      break;
  }
  // TRUE tells WebKit the request is taken care of, also when its answer is still to come from a
  // dialog.
  return TRUE;
}

gboolean on_permission_query(WebKitWebView*, WebKitPermissionStateQuery* query,
                             gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  std::optional<SitePermission> kind = query_kind(webkit_permission_state_query_get_name(query));
  if (!kind) return FALSE;  // the engine's own answer for what the rules do not cover
  // A query names the origin of the document that asks.
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  // WebKit gives no string for an opaque origin. That case and a missing origin both leave
  // asking_address empty, and permission_asker has to decide without an address.
  GCharPtr asking(origin != nullptr ? webkit_security_origin_to_string(origin) : nullptr);
  std::optional<url::Url> asking_address;
  if (asking != nullptr) asking_address = url::parse(asking.get());
  PermissionAsker asker =
      permission_asker(entry.context->permissions, entry.label, entry.channel_window,
                       asking_address, entry.navigation.committed);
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
    // Prompt only reports that a request would lead to a question; none is opened here.
    case PermissionState::Prompt:
      webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_PROMPT);
      break;
  }
  return TRUE;
}

}  // namespace

void connect_permission_requests(WindowEntry& entry) {
  // The handlers get the bare address of the entry, so it must stay where it is for as long as the
  // view or the window can send these signals.
  g_signal_connect(entry.view, "permission-request", G_CALLBACK(on_permission_request), &entry);
  g_signal_connect(entry.view, "query-permission-state", G_CALLBACK(on_permission_query), &entry);
  g_signal_connect(entry.window.get(), "hide", G_CALLBACK(on_window_hidden), &entry);
}

void withdraw_permission_questions(WindowEntry& entry) {
  if (!entry.questions) return;
  std::shared_ptr<OpenQuestions> questions = entry.questions;
  // Refused without going through SitePermissionFile, so the next request for the same site can
  // ask again. A second call finds no dialog and nothing waiting.
  settle(questions->queue.withdraw_all(), false);
  // Cleared before the destroy, which sets off on_question_gone; finding shown null, it returns
  // without settling anything again.
  if (GtkWidget* shown = std::exchange(questions->shown, nullptr)) gtk_widget_destroy(shown);
}

}  // namespace pravela::shell::gtk
