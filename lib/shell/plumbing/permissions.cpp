/*
 * Decides whether a caller may run a command by testing it against the grants listed for that
 * command. admit turns away callers that are not top level, lets a matching denial override the
 * allowances, and refuses whatever no allowance covers.
 */
#include "pravela/shell/plumbing/permissions.hpp"

#include <string>

namespace pravela::shell {
namespace {

bool grant_matches(const CommandGrant& grant, const Caller& caller) {
  if (!label_matches(grant.window, caller.window_label)) return false;
  if (!label_matches(grant.webview, caller.webview_label)) return false;
  // The shell serves no pages of its own, so no calling page can be one.
  if (grant.local) return false;
  return grant.page.test(caller.page);
}

bool any_grant_matches(const PermissionTable::Grants& grants, std::string_view command,
                       const Caller& caller) {
  auto found = grants.find(command);
  if (found == grants.end()) return false;
  for (const CommandGrant& grant : found->second) {
    if (grant_matches(grant, caller)) return true;
  }
  return false;
}

}  // namespace

bool admit(const PermissionTable& table, std::string_view command, const Caller& caller) {
  if (!caller.top_level) return false;
  if (any_grant_matches(table.denied, command, caller)) return false;
  return any_grant_matches(table.allowed, command, caller);
}

bool label_matches(std::string_view pattern, std::string_view label) {
  // Classic glob matching with backtracking to the last "*": linear enough for labels.
  std::size_t p = 0;
  std::size_t l = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and tries again after it. For the pattern *ab
      // and the label aab, the star first takes nothing and b fails against the second a; the star
      // then takes the first a, and ab matches the rest.
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match nothing, but other leftover characters mean the label ended too early.
  // An empty pattern therefore matches just the empty label.
  return p == pattern.size();
}

std::string refusal_text(std::string_view command) {
  return "command " + std::string(command) + " not allowed";
}

}  // namespace pravela::shell
