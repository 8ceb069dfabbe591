// Which stage of a top-level navigation asks the window's navigation hook. Kept apart from the
// web view so that the rules can be read, and tested, as a table: the back-end maps its own
// navigation types in and carries the answer out.
#pragma once

#include <optional>
#include <string>

#include "pravela/url/url.hpp"

namespace pravela::shell {

// How the navigation started, as far as routing cares.
enum class NavigationType {
  LinkClicked,
  FormSubmitted,
  FormResubmitted,
  BackForward,
  Reload,
  Other,  // scripts, the host's own loads, redirects
};

// The action comes before the request goes out; the response is the main frame's own document,
// after redirects.
enum class NavigationStage { Action, Response };

enum class NavigationVerdict {
  Refuse,         // the page stays where it is
  AskHook,        // ask the hook now, at this stage
  AskAtResponse,  // let the request go; the main-frame response asks
  Allow,
};

struct NavigationQuery {
  const url::Url* target = nullptr;  // null when the address does not parse
  NavigationType type = NavigationType::Other;
  NavigationStage stage = NavigationStage::Action;
  bool hooked = false;    // the window has a navigation hook
  bool approved = false;  // the hook let this very address through at its action
};

NavigationVerdict navigation_verdict(const NavigationQuery& query);

// The address the hook approved at the action, so that its response is not asked about again.
// Any response consumes it: a later load of the same address is asked again.
class ApprovedAddress {
 public:
  void remember(std::string address) { address_ = std::move(address); }
  // Whether the address is the one approved; forgets the approval either way.
  bool take(const std::string& address);

 private:
  std::optional<std::string> address_;
};

}  // namespace pravela::shell
