#include "pravela/shell/rules/navigation/navigation_policy.hpp"

#include <string_view>
#include <utility>

namespace pravela::shell {
namespace {

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

// Schemes the view shows itself: everything else (mailto:, tel:, custom schemes) is handed to
// the hook at once, since the view could not show it anyway.
bool is_page_scheme(std::string_view scheme) {
  return is_web_scheme(scheme) || scheme == "about" || scheme == "data" || scheme == "blob";
}

// What the user started: decided before the request goes out, so that a routed address is
// requested once, by the window that shows it (one-time links are not used up here).
bool is_user_navigation(NavigationType type) {
  return type == NavigationType::LinkClicked || type == NavigationType::FormSubmitted ||
         type == NavigationType::FormResubmitted;
}

NavigationVerdict at_action(const url::Url& target, NavigationType type) {
  const std::string scheme = target.scheme();
  if (!is_page_scheme(scheme)) return NavigationVerdict::AskHook;
  if (!is_web_scheme(scheme)) return NavigationVerdict::Allow;
  return is_user_navigation(type) ? NavigationVerdict::AskHook : NavigationVerdict::AskAtResponse;
}

}  // namespace

NavigationVerdict navigation_verdict(const NavigationQuery& query) {
  // A page never leads to local files; what reaches here is a file dropped on a page that did
  // not take it, which must not replace the page. That holds with or without a hook.
  if (query.target != nullptr && query.target->scheme() == "file") {
    return NavigationVerdict::Refuse;
  }
  if (!query.hooked) return NavigationVerdict::Allow;
  // An address nobody can parse goes nowhere.
  if (query.target == nullptr) return NavigationVerdict::Refuse;
  if (query.stage == NavigationStage::Action) return at_action(*query.target, query.type);
  if (query.approved || !is_web_scheme(query.target->scheme())) return NavigationVerdict::Allow;
  return NavigationVerdict::AskHook;
}

bool ApprovedAddress::take(const std::string& address) {
  std::optional<std::string> approved = std::exchange(address_, std::nullopt);
  return approved && *approved == address;
}

}  // namespace pravela::shell
