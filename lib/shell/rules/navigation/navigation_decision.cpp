/*
 * Turns the policy's verdict into a yes or no, calling the hook where the verdict asks for it. An
 * approval given at the action stage is remembered for the response stage.
 */
#include "pravela/shell/rules/navigation/navigation_decision.hpp"

#include <string>

namespace pravela::shell {
namespace {

bool hook_proceeds(const NavigationHook& hook, const url::Url& target) {
  try {
    return hook(target) == NavigationAnswer::Proceed;
  } catch (...) {
    // A hook that throws counts as a refusal.
    return false;
  }
}

}  // namespace

bool navigation_goes(NavigationQuery query, ApprovedAddress& approved, const NavigationHook& hook,
                     ResponseStage response_stage) {
  const NavigationStage asked_at = query.stage;
  query.hooked = static_cast<bool>(hook);
  if (asked_at == NavigationStage::Response) {
    // Taking empties the memory even when the address differs, so one approval serves one response
    // at most.
    query.approved = approved.take(query.target != nullptr ? query.target->href() : std::string());
  }
  NavigationVerdict verdict = navigation_verdict(query);
  if (verdict == NavigationVerdict::AskAtResponse && response_stage == ResponseStage::Absent) {
    // No response stage will come to ask the hook, so the response's question is put now, with no
    // earlier approval counted.
    query.stage = NavigationStage::Response;
    query.approved = false;
    verdict = navigation_verdict(query);
  }
  if (verdict != NavigationVerdict::AskHook) {
    return verdict == NavigationVerdict::Allow || verdict == NavigationVerdict::AskAtResponse;
  }
  // The policy asks the hook only when there is a hook and a target, so both can be used here
  // unchecked.
  if (!hook_proceeds(hook, *query.target)) return false;
  if (asked_at == NavigationStage::Action) approved.remember(query.target->href());
  return true;
}

}  // namespace pravela::shell
