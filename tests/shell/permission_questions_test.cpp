// One permission question at a time per window: later requests for the same site and kind share
// its answer, the others wait in order, and everything is refused when the window or page goes.
#include <gtest/gtest.h>

#include <vector>

#include "pravela/shell/rules/page/permission_questions.hpp"

namespace pravela::shell {
namespace {

const QuestionSubject kPanelLocation{"https://pravela.test", SitePermission::Geolocation};
const QuestionSubject kPanelCamera{"https://pravela.test", SitePermission::Camera};
const QuestionSubject kOfficeLocation{"https://backoffice.pravela.test",
                                      SitePermission::Geolocation};

TEST(PermissionQuestions, SixRequestsAtOnceMakeOneQuestion) {
  PermissionQuestions<int> questions;
  EXPECT_EQ(questions.add(kPanelLocation, 1), QuestionArrival::Show);
  for (int request = 2; request <= 6; ++request) {
    EXPECT_EQ(questions.add(kPanelLocation, request), QuestionArrival::Joins);
  }
  ASSERT_NE(questions.shown(), nullptr);
  EXPECT_EQ(*questions.shown(), kPanelLocation);
  EXPECT_EQ(questions.answered(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(questions.shown(), nullptr);
  EXPECT_EQ(questions.add(kPanelLocation, 7), QuestionArrival::Show);
}

TEST(PermissionQuestions, OtherSubjectsWaitTheirTurnAndJoinTheirOwnQuestion) {
  PermissionQuestions<int> questions;
  EXPECT_EQ(questions.add(kPanelLocation, 1), QuestionArrival::Show);
  EXPECT_EQ(questions.add(kPanelCamera, 2), QuestionArrival::Waits);
  EXPECT_EQ(questions.add(kOfficeLocation, 3), QuestionArrival::Waits);
  EXPECT_EQ(questions.add(kPanelCamera, 4), QuestionArrival::Joins);
  EXPECT_EQ(questions.answered(), (std::vector<int>{1}));
  ASSERT_NE(questions.shown(), nullptr);
  EXPECT_EQ(*questions.shown(), kPanelCamera);
  EXPECT_EQ(questions.answered(), (std::vector<int>{2, 4}));
  EXPECT_EQ(*questions.shown(), kOfficeLocation);
  EXPECT_EQ(questions.answered(), (std::vector<int>{3}));
  EXPECT_EQ(questions.answered(), (std::vector<int>{}));
}

TEST(PermissionQuestions, AWindowOutOfSightWithdrawsEveryRequest) {
  PermissionQuestions<int> questions;
  questions.add(kPanelLocation, 1);
  questions.add(kPanelCamera, 2);
  questions.add(kPanelLocation, 3);
  EXPECT_EQ(questions.withdraw_all(), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(questions.shown(), nullptr);
  EXPECT_EQ(questions.add(kPanelCamera, 4), QuestionArrival::Show);
}

}  // namespace
}  // namespace pravela::shell
