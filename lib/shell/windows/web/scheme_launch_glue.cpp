#include "web/scheme_launch_glue.hpp"

#include <optional>
#include <string>

#include "common/com_ptr.hpp"
#include "common/wide.hpp"
#include "pravela/shell/rules/navigation/navigation_decision.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {
namespace {

template <class Args>
std::optional<url::Url> target_of(Args* args) {
  CoString address;
  if (FAILED(args->get_Uri(address.out()))) return std::nullopt;
  return url::parse(to_utf8(address.get()));
}

template <class Args>
NavigationType type_of(Args* args) {
  BOOL user = FALSE;
  return SUCCEEDED(args->get_IsUserInitiated(&user)) && user ? NavigationType::LinkClicked
                                                             : NavigationType::Other;
}

// The address goes where a top-level link to it would: the hook decides, and opens it when the
// program's rule says so. Nothing is loaded here whatever it answers.
void route_as_link(WindowEntry& entry, const url::Url& target, NavigationType type) {
  NavigationHook hook = entry.hooks.navigation;  // the hook may close the window
  ApprovedAddress nothing_to_approve;
  NavigationQuery query{.target = &target, .type = type, .stage = NavigationStage::Action};
  ignore(navigation_goes(query, nothing_to_approve, hook, ResponseStage::Asked));
}

}  // namespace

// A frame's web pages are its own business (frames are never routed); a scheme the view cannot
// show is the hook's, as from a top-level link, and a local file is nobody's.
void on_frame_navigation_starting(WindowEntry& entry,
                                  ICoreWebView2NavigationStartingEventArgs* args) {
  std::optional<url::Url> target = target_of(args);
  NavigationQuery query{.target = target ? &*target : nullptr,
                        .type = NavigationType::Other,
                        .stage = NavigationStage::Action,
                        .hooked = true};
  NavigationVerdict verdict = navigation_verdict(query);
  if (verdict == NavigationVerdict::Allow || verdict == NavigationVerdict::AskAtResponse) return;
  args->put_Cancel(TRUE);
  if (verdict == NavigationVerdict::AskHook && entry.hooks.navigation) {
    route_as_link(entry, *target, type_of(args));
  }
}

void on_frame_navigation_gone(ICoreWebView2NavigationStartingEventArgs* args) {
  args->put_Cancel(TRUE);
}

void on_launching_external_scheme(WindowEntry& entry,
                                  ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
  args->put_Cancel(TRUE);
  std::optional<url::Url> target = target_of(args);
  if (target && entry.hooks.navigation) route_as_link(entry, *target, type_of(args));
}

void on_launching_gone(ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
  args->put_Cancel(TRUE);  // a window that is gone launches nothing either
}

}  // namespace pravela::shell::windows
