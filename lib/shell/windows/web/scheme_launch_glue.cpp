#include "web/scheme_launch_glue.hpp"

#include <optional>
#include <string>

#include "common/wide.hpp"
#include "pravela/shell/rules/navigation/navigation_decision.hpp"
#include "web/com_callback.hpp"
#include "web/window_entry.hpp"
#include "web/windows.hpp"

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
  NavigationHook hook = entry.on_navigation;  // the hook may close the window
  ApprovedAddress nothing_to_approve;
  NavigationQuery query{.target = &target, .type = type, .stage = NavigationStage::Action};
  ignore(navigation_goes(query, nothing_to_approve, hook, ResponseStage::Asked));
}

void on_launching(WindowEntry& entry, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
  args->put_Cancel(TRUE);
  std::optional<url::Url> target = target_of(args);
  if (target && entry.on_navigation) route_as_link(entry, *target, type_of(args));
}

// A frame's web pages are its own business (frames are never routed); a scheme the view cannot
// show is the hook's, as from a top-level link, and a local file is nobody's.
void on_frame_navigation(WindowEntry& entry, ICoreWebView2NavigationStartingEventArgs* args) {
  std::optional<url::Url> target = target_of(args);
  NavigationQuery query{.target = target ? &*target : nullptr,
                        .type = NavigationType::Other,
                        .stage = NavigationStage::Action,
                        .hooked = true};
  NavigationVerdict verdict = navigation_verdict(query);
  if (verdict == NavigationVerdict::Allow || verdict == NavigationVerdict::AskAtResponse) return;
  args->put_Cancel(TRUE);
  if (verdict == NavigationVerdict::AskHook && entry.on_navigation) {
    route_as_link(entry, *target, type_of(args));
  }
}

template <class Body>
HRESULT with_entry(WindowRegistry* registry, const std::string& label, Body&& body) {
  if (WindowEntry* entry = registry->entry(label)) body(*entry);
  return S_OK;
}

}  // namespace

void watch_scheme_launches(WindowEntry& entry) {
  WindowRegistry* registry = entry.registry;
  const std::string label = entry.label;
  EventRegistrationToken token{};
  using FrameStarting = Handler<ICoreWebView2NavigationStartingEventHandler,
                                IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                ICoreWebView2NavigationStartingEventArgs*>;
  FrameStarting::attach(
      [=](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        bool found = false;
        with_entry(registry, label, [&](WindowEntry& window) {
          found = true;
          on_frame_navigation(window, args);
        });
        if (!found) args->put_Cancel(TRUE);
        return S_OK;
      },
      [&](auto* handler) { return entry.view->add_FrameNavigationStarting(handler, &token); });
  auto launches = entry.view.query<ICoreWebView2_18>(IID_ICoreWebView2_18);
  // A runtime older than the event asks the user before it launches anything.
  if (!launches) return;
  using Launching = Handler<ICoreWebView2LaunchingExternalUriSchemeEventHandler,
                            IID_ICoreWebView2LaunchingExternalUriSchemeEventHandler, ICoreWebView2*,
                            ICoreWebView2LaunchingExternalUriSchemeEventArgs*>;
  Launching::attach(
      [=](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
        args->put_Cancel(TRUE);  // a window that is gone launches nothing either
        return with_entry(registry, label,
                          [&](WindowEntry& window) { on_launching(window, args); });
      },
      [&](auto* handler) { return launches->add_LaunchingExternalUriScheme(handler, &token); });
}

}  // namespace pravela::shell::windows
