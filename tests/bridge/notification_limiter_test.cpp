#include "bridge/notification_limiter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pravela::bridge {
namespace {

using std::chrono::milliseconds;

// Requests at the given moments (milliseconds from the start); the answer is one letter per
// request: S shown, H held back.
std::string answers(const std::vector<long>& moments) {
  NotificationLimiter::Clock::time_point start{std::chrono::hours(5)};
  NotificationLimiter::Clock::time_point now = start;
  NotificationLimiter limiter([&now] { return now; });
  std::string seen;
  for (long moment : moments) {
    now = start + milliseconds(moment);
    seen += limiter.admit() ? 'S' : 'H';
  }
  return seen;
}

std::vector<long> repeated(long moment, int times) {
  return std::vector<long>(static_cast<std::size_t>(times), moment);
}

std::vector<long> joined(std::vector<long> first, const std::vector<long>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST(NotificationLimiter, ABurstThenOneEverySpacing) {
  static_assert(NotificationLimiter::kBurst == 10 && NotificationLimiter::kSpacing.count() == 2000,
                "the rows below are written for a burst of 10 and a spacing of 2 s");
  struct Row {
    std::string name;
    std::vector<long> moments;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"a burst is shown whole", repeated(0, 10), "SSSSSSSSSS"},
      {"the one after the burst is held", repeated(0, 12), "SSSSSSSSSSHH"},
      {"one more each spacing after the burst",
       joined(repeated(0, 11), {1999, 2000, 2001, 4000, 4000}), "SSSSSSSSSSHHSHSH"},
      {"a steady trickle is never held",
       {0, 2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000, 22000},
       "SSSSSSSSSSSS"},
      {"a quiet time gives the whole burst back",
       joined(repeated(0, 11), joined(repeated(20000, 10), {20000})),
       "SSSSSSSSSSH"
       "SSSSSSSSSS"
       "H"},
      {"quiet for longer gives no more than the burst", joined({0}, repeated(3'600'000, 11)),
       "S"
       "SSSSSSSSSS"
       "H"},
      {"held requests do not count", joined(repeated(0, 100), {2000, 2000}),
       std::string(10, 'S') + std::string(90, 'H') + "SH"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(answers(row.moments), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace pravela::bridge
