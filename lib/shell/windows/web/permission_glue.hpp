// A page's request to use the computer (camera, location, clipboard ...), as the runtime asks the
// shell: pages that may not ask are refused without a question, by the rule Linux follows; the
// program's own pages get the runtime's own question, which it remembers per site in the
// profile; notifications, which the bridge shows itself, are allowed to them.
#pragma once

#include <optional>
#include <string_view>

#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "pravela/url/url.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

// The shared kind of a runtime's kind; nullopt for kinds the shell does not know.
std::optional<SitePermission> site_permission_of(COREWEBVIEW2_PERMISSION_KIND kind);

// The answer for a request of the document at `asking` (the requesting frame's address, as the
// runtime names it) in a window whose committed page is `committed` (nullopt before any commit):
// DENY, ALLOW, or DEFAULT (the runtime's question, which names the asking origin). Unknown kinds
// are refused.
COREWEBVIEW2_PERMISSION_STATE permission_answer(const PermissionTable& table,
                                                std::string_view window_label,
                                                const std::optional<url::Url>& asking,
                                                const std::optional<url::Url>& committed,
                                                bool principal_window,
                                                COREWEBVIEW2_PERMISSION_KIND kind);

// Reads the request and sets its state.
void answer_permission_request(const PermissionTable& table, std::string_view window_label,
                               const std::optional<url::Url>& committed, bool principal_window,
                               ICoreWebView2PermissionRequestedEventArgs* args);

}  // namespace pravela::shell::windows
