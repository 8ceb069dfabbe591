// The shared permission rules applied to the runtime's request kinds: pages that may not ask are
// refused without a question, by the rule Linux follows; the program's own pages get the kept
// answer or the program's question (site_permission_requests.hpp); notifications, which the
// bridge shows itself, are allowed to them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "pravela/url/url.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

// The shared kind of a runtime's kind; nullopt for kinds the shell does not know.
std::optional<SitePermission> site_permission_of(COREWEBVIEW2_PERMISSION_KIND kind);

// What to do with one request, and about which site and kind the question asks.
struct PermissionRequestStep {
  PermissionStep step = PermissionStep::Deny;
  std::optional<SitePermission> kind;
  std::string site;  // the requesting frame's origin, when it may ask
};

// The user's kept answer for a site and kind, if any.
using KeptAnswer =
    std::function<std::optional<PermissionAnswer>(const std::string& site, SitePermission kind)>;

// The step for a request of the document at `asking` (the requesting frame's address, as the
// runtime names it) in a window whose committed page is `committed` (nullopt before any commit).
// Unknown kinds are refused.
PermissionRequestStep permission_request_step(
    const PermissionTable& table, std::string_view window_label,
    const std::optional<url::Url>& asking, const std::optional<url::Url>& committed,
    bool principal_window, COREWEBVIEW2_PERMISSION_KIND kind, const KeptAnswer& kept);

}  // namespace pravela::shell::windows
