// A top-level navigation through verdict, hook and approval, as both kinds of engine ask it.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pravela/shell/rules/navigation/navigation_decision.hpp"

namespace pravela::shell {
namespace {

// A hook that answers as told and keeps what it was asked about.
struct RecordingHook {
  NavigationAnswer answer = NavigationAnswer::Proceed;
  std::vector<std::string> asked;
  // The returned hook points back at this object, so the object must outlive it and stay where it
  // is. The answer is read when the hook is called, which lets a test change it between two
  // navigations.
  NavigationHook hook() {
    return [this](const url::Url& target) {
      asked.push_back(target.href());
      return answer;
    };
  }
};

bool decide(const std::string& address, NavigationType type, NavigationStage stage,
            ApprovedAddress& approved, const NavigationHook& hook, ResponseStage response) {
  // The parsed address lives here because the query only points at it. An address that does not
  // parse is passed on as a null target.
  std::optional<url::Url> target = url::parse(address);
  NavigationQuery query{.target = target ? &*target : nullptr, .type = type, .stage = stage};
  return navigation_goes(query, approved, hook, response);
}

TEST(NavigationDecision, EachStageAsksTheHookAsTheEngineAllows) {
  struct Case {
    const char* name;
    const char* address;
    NavigationType type;
    NavigationStage stage;
    ResponseStage response;
    NavigationAnswer answer;
    bool goes;
    bool asked;
  };
  using T = NavigationType;
  using S = NavigationStage;
  using R = ResponseStage;
  using A = NavigationAnswer;
  // The hook's answer is chosen against the expected result where the hook must not be asked. The
  // script's load goes although the hook would cancel, and the local file is refused although the
  // hook would let it proceed, so a decision that wrongly used the answer would show.
  const Case cases[] = {
      {"a click asks at once", "https://a.test/", T::LinkClicked, S::Action, R::Asked, A::Cancel,
       false, true},
      {"a script's load waits for its response", "https://a.test/", T::Other, S::Action, R::Asked,
       A::Cancel, true, false},
      {"without a response stage it is asked at once", "https://a.test/", T::Other, S::Action,
       R::Absent, A::Cancel, false, true},
      {"the response asks", "https://a.test/", T::Other, S::Response, R::Asked, A::Proceed, true,
       true},
      {"another scheme asks at once", "mailto:a@b.test", T::Other, S::Action, R::Asked, A::Proceed,
       true, true},
      {"a page of the view's own goes", "about:blank", T::Other, S::Action, R::Absent, A::Cancel,
       true, false},
      {"a local file never", "file:///etc/passwd", T::LinkClicked, S::Action, R::Asked, A::Proceed,
       false, false},
  };
  for (const Case& c : cases) {
    RecordingHook hook;
    hook.answer = c.answer;
    // A fresh approval for each row, so that an address let through in one cannot spare a later
    // row its question.
    ApprovedAddress approved;
    EXPECT_EQ(decide(c.address, c.type, c.stage, approved, hook.hook(), c.response), c.goes)
        << c.name;
    EXPECT_EQ(!hook.asked.empty(), c.asked) << c.name;
  }
}

TEST(NavigationDecision, WithoutAHookEverythingButAFileGoes) {
  ApprovedAddress approved;
  // A null hook stands for a window without one. It lifts the questions but not the rule on local
  // files, as the second check shows.
  EXPECT_TRUE(decide("https://a.test/", NavigationType::LinkClicked, NavigationStage::Action,
                     approved, nullptr, ResponseStage::Asked));
  EXPECT_FALSE(decide("file:///x", NavigationType::Other, NavigationStage::Action, approved,
                      nullptr, ResponseStage::Asked));
}

TEST(NavigationDecision, AnAddressLetThroughAtItsActionIsNotAskedAgainAtItsResponseOnly) {
  // The approval works the same whether or not the engine has a response stage: one question at
  // the action covers one response, and the second response brings the count to 2.
  for (ResponseStage response : {ResponseStage::Asked, ResponseStage::Absent}) {
    RecordingHook hook;
    ApprovedAddress approved;
    const std::string address = "https://a.test/x";
    ASSERT_TRUE(decide(address, NavigationType::LinkClicked, NavigationStage::Action, approved,
                       hook.hook(), response));
    EXPECT_TRUE(decide(address, NavigationType::Other, NavigationStage::Response, approved,
                       hook.hook(), response));
    EXPECT_EQ(hook.asked.size(), 1u);
    // Used up: the next response of the same address is asked about again.
    EXPECT_TRUE(decide(address, NavigationType::Other, NavigationStage::Response, approved,
                       hook.hook(), response));
    EXPECT_EQ(hook.asked.size(), 2u);
  }
}

TEST(NavigationDecision, AnyResponseUsesTheApprovalUpAndARefusedOneLeavesNone) {
  RecordingHook hook;
  ApprovedAddress approved;
  ASSERT_TRUE(decide("https://a.test/x", NavigationType::LinkClicked, NavigationStage::Action,
                     approved, hook.hook(), ResponseStage::Asked));
  // A redirect elsewhere is asked, and the approval is gone with it.
  hook.answer = NavigationAnswer::Cancel;
  // The approval held a.test/x, so this response for b.test does not match it and the hook is
  // asked a second time. The mismatch also clears the approval.
  EXPECT_FALSE(decide("https://b.test/", NavigationType::Other, NavigationStage::Response, approved,
                      hook.hook(), ResponseStage::Asked));
  // Were the approval still there, this would go through unasked. Instead the hook is asked a
  // third time and cancels.
  EXPECT_FALSE(decide("https://a.test/x", NavigationType::Other, NavigationStage::Response,
                      approved, hook.hook(), ResponseStage::Asked));
  EXPECT_EQ(hook.asked.size(), 3u);
  // A refusal at the action approves nothing.
  EXPECT_FALSE(decide("https://c.test/", NavigationType::LinkClicked, NavigationStage::Action,
                      approved, hook.hook(), ResponseStage::Asked));
  // Taking the address directly shows that nothing was remembered for it, which the refusal alone
  // would not prove.
  EXPECT_FALSE(approved.take("https://c.test/"));
}

TEST(NavigationDecision, AHookThatFailsCancels) {
  ApprovedAddress approved;
  // The exception must not reach the caller: decide has to return false as if the hook had
  // answered Cancel.
  NavigationHook failing = [](const url::Url&) -> NavigationAnswer {
    throw std::runtime_error("hook failed");
  };
  EXPECT_FALSE(decide("https://a.test/", NavigationType::LinkClicked, NavigationStage::Action,
                      approved, failing, ResponseStage::Asked));
  // The address must not be remembered before the hook has answered, or a failed hook would leave
  // an approval that lets the next response through unasked.
  EXPECT_FALSE(approved.take("https://a.test/"));
}

}  // namespace
}  // namespace pravela::shell
