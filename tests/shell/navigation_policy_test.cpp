// Which stage of a top-level navigation asks the hook, as one table: a row per rule, named.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "pravela/shell/rules/navigation/navigation_policy.hpp"

namespace pravela::shell {
namespace {

using Stage = NavigationStage;
using Type = NavigationType;
using Verdict = NavigationVerdict;

struct PolicyCase {
  const char* name;
  const char* address;  // parsed by the URL library; one that does not parse stays unparsed
  Type type;
  Stage stage;
  bool hooked;
  bool approved;
  Verdict expected;
};

void PrintTo(const PolicyCase& c, std::ostream* out) {
  *out << c.name;
}

class NavigationPolicyTable : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(NavigationPolicyTable, GivesTheVerdict) {
  const PolicyCase& c = GetParam();
  std::optional<url::Url> target = url::parse(c.address);
  NavigationQuery query{.target = target ? &*target : nullptr,
                        .type = c.type,
                        .stage = c.stage,
                        .hooked = c.hooked,
                        .approved = c.approved};
  EXPECT_EQ(navigation_verdict(query), c.expected);
}

constexpr bool kHooked = true;
constexpr bool kUnhooked = false;
constexpr bool kApproved = true;
constexpr bool kFresh = false;

INSTANTIATE_TEST_SUITE_P(
    Rules, NavigationPolicyTable,
    ::testing::Values(
        // Local files never replace a page, hook or not.
        PolicyCase{"FileDropRefused", "file:///home/a/b.pdf", Type::Other, Stage::Action, kHooked,
                   kFresh, Verdict::Refuse},
        PolicyCase{"FileRefusedWithoutHook", "FILE:///etc/passwd", Type::LinkClicked, Stage::Action,
                   kUnhooked, kFresh, Verdict::Refuse},
        // Without a hook everything else goes.
        PolicyCase{"UnhookedLinkAllowed", "https://example.com/", Type::LinkClicked, Stage::Action,
                   kUnhooked, kFresh, Verdict::Allow},
        PolicyCase{"UnhookedMailtoAllowed", "mailto:a@b.c", Type::LinkClicked, Stage::Action,
                   kUnhooked, kFresh, Verdict::Allow},
        PolicyCase{"UnhookedResponseAllowed", "https://example.com/", Type::Other, Stage::Response,
                   kUnhooked, kFresh, Verdict::Allow},
        // Schemes the view cannot show go to the hook at once, however they started.
        PolicyCase{"MailtoAskedAtAction", "mailto:a@b.c", Type::LinkClicked, Stage::Action, kHooked,
                   kFresh, Verdict::AskHook},
        PolicyCase{"CustomSchemeFromScriptAsked", "pravela://panel/x", Type::Other, Stage::Action,
                   kHooked, kFresh, Verdict::AskHook},
        PolicyCase{"TelAskedOnReload", "tel:+5511999999999", Type::Reload, Stage::Action, kHooked,
                   kFresh, Verdict::AskHook},
        // What the user starts on the web is asked before the request goes out.
        PolicyCase{"LinkAskedAtAction", "https://example.com/a", Type::LinkClicked, Stage::Action,
                   kHooked, kFresh, Verdict::AskHook},
        PolicyCase{"UpperCaseSchemeLinkAsked", "HTTP://example.com/a", Type::LinkClicked,
                   Stage::Action, kHooked, kFresh, Verdict::AskHook},
        PolicyCase{"FormAskedAtAction", "https://example.com/f", Type::FormSubmitted, Stage::Action,
                   kHooked, kFresh, Verdict::AskHook},
        PolicyCase{"FormResubmitAskedAtAction", "https://example.com/f", Type::FormResubmitted,
                   Stage::Action, kHooked, kFresh, Verdict::AskHook},
        // The rest of the web waits for the main-frame response, after redirects.
        PolicyCase{"ScriptDeferredToResponse", "https://example.com/a", Type::Other, Stage::Action,
                   kHooked, kFresh, Verdict::AskAtResponse},
        PolicyCase{"ReloadDeferredToResponse", "http://example.com/a", Type::Reload, Stage::Action,
                   kHooked, kFresh, Verdict::AskAtResponse},
        PolicyCase{"BackForwardDeferredToResponse", "https://example.com/a", Type::BackForward,
                   Stage::Action, kHooked, kFresh, Verdict::AskAtResponse},
        // Documents the view makes itself are never routed.
        PolicyCase{"AboutBlankAllowed", "about:blank", Type::LinkClicked, Stage::Action, kHooked,
                   kFresh, Verdict::Allow},
        PolicyCase{"DataAllowed", "data:text/html,x", Type::LinkClicked, Stage::Action, kHooked,
                   kFresh, Verdict::Allow},
        PolicyCase{"BlobAllowed", "blob:https://example.com/1-2", Type::Other, Stage::Action,
                   kHooked, kFresh, Verdict::Allow},
        PolicyCase{"DataResponseAllowed", "data:text/html,x", Type::Other, Stage::Response, kHooked,
                   kFresh, Verdict::Allow},
        // At the response: web documents the action did not approve are asked now.
        PolicyCase{"ResponseAsked", "https://example.com/after-redirect", Type::Other,
                   Stage::Response, kHooked, kFresh, Verdict::AskHook},
        PolicyCase{"ApprovedResponseNotAskedTwice", "https://example.com/a", Type::Other,
                   Stage::Response, kHooked, kApproved, Verdict::Allow},
        // An address nobody can parse goes nowhere.
        PolicyCase{"UnparsableRefusedAtAction", "http://exa mple.com/", Type::LinkClicked,
                   Stage::Action, kHooked, kFresh, Verdict::Refuse},
        PolicyCase{"UnparsableRefusedAtResponse", "https://[::1/", Type::Other, Stage::Response,
                   kHooked, kFresh, Verdict::Refuse}),
    [](const ::testing::TestParamInfo<PolicyCase>& row) { return std::string(row.param.name); });

TEST(ApprovedAddress, MatchesOnceAndIsForgottenByAnyResponse) {
  ApprovedAddress approved;
  EXPECT_FALSE(approved.take("https://example.com/a")) << "nothing approved yet";
  approved.remember("https://example.com/a");
  EXPECT_TRUE(approved.take("https://example.com/a"));
  EXPECT_FALSE(approved.take("https://example.com/a")) << "one approval, one response";
  approved.remember("https://example.com/a");
  EXPECT_FALSE(approved.take("https://example.com/redirected"));
  EXPECT_FALSE(approved.take("https://example.com/a")) << "a redirect used up the approval";
}

}  // namespace
}  // namespace pravela::shell
