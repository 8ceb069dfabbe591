#include "web/site_permission_requests.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/com_ptr.hpp"
#include "common/wide.hpp"
#include "pravela/shell/rules/page/permission_questions.hpp"
#include "web/permission_dialog.hpp"
#include "web/permission_glue.hpp"
#include "web/site_permission_file.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {

// A request waiting for its question's answer.
struct WaitingRequest {
  ComPtr<ICoreWebView2PermissionRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
};

struct OpenQuestions {
  PermissionQuestions<WaitingRequest> queue;
  std::string identifier;  // whose file keeps the answers
};

namespace {

void settle(const std::vector<WaitingRequest>& requests, bool allow) {
  for (const WaitingRequest& request : requests) {
    request.args->put_State(allow ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                  : COREWEBVIEW2_PERMISSION_STATE_DENY);
    request.deferral->Complete();
  }
}

void show_next_later(WindowEntry& entry);

// The question shown now, modal to its window; the answer goes to every request that shares it.
void show_question(WindowTable* table, const std::string& label,
                   const std::shared_ptr<OpenQuestions>& questions) {
  const QuestionSubject* shown = questions->queue.shown();
  if (shown == nullptr) return;
  const QuestionSubject subject = *shown;
  WindowEntry* entry = table->entry(label);
  if (entry == nullptr) {
    settle(questions->queue.withdraw_all(), false);
    return;
  }
  std::optional<PermissionAnswer> answer =
      ask_permission(entry->window, permission_question(subject.kind, subject.site));
  // The window may have gone while the question was open: its requests were refused then.
  std::vector<WaitingRequest> requests = questions->queue.answered();
  if (answer && !requests.empty()) {
    SitePermissionFile::of(questions->identifier).remember(subject.site, subject.kind, *answer);
  }
  // Closed without an answer: refused this time, asked again next time.
  settle(requests, answer == PermissionAnswer::Allow);
  if (WindowEntry* still = table->entry(label); still && questions->queue.shown()) {
    show_next_later(*still);
  }
}

// Shown on a later turn of the loop: the runtime's handler returns first.
void show_next_later(WindowEntry& entry) {
  std::shared_ptr<OpenQuestions> questions = entry.questions;
  WindowTable* table = entry.table;
  bool posted = entry.context->ui->post([table, label = entry.label, questions] {
    guarded([&] { show_question(table, label, questions); });
  });
  if (!posted) settle(questions->queue.withdraw_all(), false);
}

void ask(WindowEntry& entry, ICoreWebView2PermissionRequestedEventArgs* args, SitePermission kind,
         const std::string& site) {
  ComPtr<ICoreWebView2Deferral> deferral;
  // No question stands alone on the desktop: a window out of sight refuses for now.
  if (!IsWindowVisible(entry.window) || FAILED(args->GetDeferral(deferral.out())) || !deferral) {
    args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
    return;
  }
  if (!entry.questions) {
    entry.questions = std::make_shared<OpenQuestions>();
    entry.questions->identifier = entry.context->identifier;
  }
  WaitingRequest request{ComPtr<ICoreWebView2PermissionRequestedEventArgs>::share(args),
                         std::move(deferral)};
  if (entry.questions->queue.add(QuestionSubject{site, kind}, std::move(request)) ==
      QuestionArrival::Show) {
    show_next_later(entry);
  }
}

}  // namespace

void on_permission_requested(WindowEntry& entry, ICoreWebView2PermissionRequestedEventArgs* args) {
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  if (FAILED(args->get_PermissionKind(&kind))) {
    kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  }
  // The requesting frame's address, never the window's page: a frame that cannot be named is
  // refused.
  std::optional<url::Url> asking;
  CoString address;
  if (SUCCEEDED(args->get_Uri(address.out()))) asking = url::parse(to_utf8(address.get()));
  PermissionRequestStep step = permission_request_step(
      entry.context->permissions, entry.label, asking, entry.navigation.committed,
      entry.channel_window, kind, [&](const std::string& site, SitePermission known) {
        return SitePermissionFile::of(entry.context->identifier).find(site, known);
      });
  switch (step.step) {
    case PermissionStep::Allow:
      args->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW);
      break;
    case PermissionStep::Deny:
      args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
      break;
    case PermissionStep::Ask:
      ask(entry, args, *step.kind, step.site);
      break;
  }
}

void on_permission_gone(ICoreWebView2PermissionRequestedEventArgs* args) {
  args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
}

void withdraw_permission_questions(WindowEntry& entry) {
  if (entry.questions) settle(entry.questions->queue.withdraw_all(), false);
}

}  // namespace pravela::shell::windows
