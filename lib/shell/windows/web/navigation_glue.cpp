/*
 * Turns a navigation's starting event into a query for the shared decision and writes a refusal
 * back as Cancel. The query carries the parsed address, the type of navigation and the stage, all
 * read from the event before the decision is asked for.
 */
#include "web/navigation_glue.hpp"

#include <optional>

#include "common/com_ptr.hpp"
#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

NavigationType navigation_type(ICoreWebView2NavigationStartingEventArgs* args) {
  auto kinded = ComPtr<ICoreWebView2NavigationStartingEventArgs>::share(args)
                    .query<ICoreWebView2NavigationStartingEventArgs3>(
                        IID_ICoreWebView2NavigationStartingEventArgs3);
  // When the newer interface is absent or the read fails, the kind stays at new document, so a
  // reload is then typed by the user-initiated flag alone.
  COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
  if (kinded && SUCCEEDED(kinded->get_NavigationKind(&kind))) {
    if (kind == COREWEBVIEW2_NAVIGATION_KIND_RELOAD) return NavigationType::Reload;
    if (kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD) return NavigationType::BackForward;
  }
  // WebView2 tells a user's navigation (a link, a form) from a script's, not the two apart; the
  // policy treats them alike.
  BOOL user = FALSE;
  if (SUCCEEDED(args->get_IsUserInitiated(&user)) && user) return NavigationType::LinkClicked;
  return NavigationType::Other;
}

}  // namespace

bool decide_navigation(ICoreWebView2NavigationStartingEventArgs* args, ApprovedAddress& approved,
                       const NavigationHook& hook) {
  CoString address;
  std::optional<url::Url> target;
  if (SUCCEEDED(args->get_Uri(address.out()))) target = url::parse(to_utf8(address.get()));
  BOOL redirected = FALSE;
  if (FAILED(args->get_IsRedirected(&redirected))) redirected = FALSE;

  // The query borrows the address from the local above, so it must not be kept past this call; an
  // unreadable or unparsable address goes in as null.
  NavigationQuery query{.target = target ? &*target : nullptr,
                        .type = navigation_type(args),
                        .stage = redirected ? NavigationStage::Response : NavigationStage::Action};
  bool go = navigation_goes(query, approved, hook, ResponseStage::Absent);
  if (!go) args->put_Cancel(TRUE);
  return go;
}

}  // namespace pravela::shell::windows
