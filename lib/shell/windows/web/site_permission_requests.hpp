// A page's request to use the computer, as the runtime asks the shell (PermissionRequested):
// refused without a question where the page may not ask, answered from the user's kept answer
// where there is one, else asked in the program's own question, which names the origin of the
// requesting frame. The request waits under its deferral meanwhile; one question at a time per
// window, and requests for the same site and kind share its answer (permission_questions.hpp).
// A window that goes refuses whatever it still had waiting.
#pragma once

#include "web/webview2.hpp"

namespace pravela::shell::windows {

struct WindowEntry;

void on_permission_requested(WindowEntry& entry, ICoreWebView2PermissionRequestedEventArgs* args);
// A window that is gone asks nothing of anyone.
void on_permission_gone(ICoreWebView2PermissionRequestedEventArgs* args);
// The window is closing: its waiting requests are refused.
void withdraw_permission_questions(WindowEntry& entry);

}  // namespace pravela::shell::windows
