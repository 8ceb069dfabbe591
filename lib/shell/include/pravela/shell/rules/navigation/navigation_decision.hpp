// One top-level navigation decided end to end, as every back-end carries it out: the policy's
// verdict, the window's hook when the verdict asks it, and the approval remembered so that the
// response of an address the hook let through is not asked about again.
#pragma once

#include "pravela/shell/rules/navigation/navigation_policy.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell {

// Whether the engine asks again when the top-level response arrives (WebKitGTK does). An engine
// that only announces navigations and their redirects (WebView2) has nothing later to ask at: a
// navigation the policy would ask about at its response is asked about at its start, and a
// redirect plays the part of the response.
enum class ResponseStage { Asked, Absent };

// Whether the navigation goes ahead. `query.hooked` is taken from `hook`; at the response stage
// the approval is used up, whether it matches or not. A hook that fails cancels: the page stays.
bool navigation_goes(NavigationQuery query, ApprovedAddress& approved, const NavigationHook& hook,
                     ResponseStage response_stage);

}  // namespace pravela::shell
