// When a window whose web process died loads again: one table of event sequences, a row per rule,
// and a page that dies at every load, which must never be reloaded in a loop.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "pravela/shell/rules/navigation/crash_reload.hpp"

namespace pravela::shell {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Action = CrashReloadStep::Action;

// The first two are ends of the web process and go to process_ended. The last is the moment a
// delayed reload takes place, which the rule learns through reload_was_due.
enum class Happens { Dies, EndedByProgram, WaitedReloadRuns };

struct Moment {
  // Time since the start of the row, in microseconds so that a row can fall between two
  // milliseconds.
  microseconds at;
  Happens what;
  CrashReloadStep expected;  // unused for WaitedReloadRuns
};

struct CrashReloadCase {
  const char* name;
  std::vector<Moment> moments;
};

void PrintTo(const CrashReloadCase& c, std::ostream* out) {
  *out << c.name;
}

// A default step stands for no reload. The table compares delays as well as actions, so this and
// kNow also expect the default delay.
constexpr CrashReloadStep kNothing{};
constexpr CrashReloadStep kNow{.action = Action::ReloadNow};
constexpr CrashReloadStep later(milliseconds delay) {
  return {.action = Action::ReloadLater, .delay = delay};
}

// The added hour keeps a row's zero distinct from a default Instant, so the first event does not
// fall on the clock's own zero.
CrashReloadRule::Instant instant(microseconds at) {
  return CrashReloadRule::Instant{} + std::chrono::hours(1) + at;
}

class CrashReloadTable : public ::testing::TestWithParam<CrashReloadCase> {};

TEST_P(CrashReloadTable, TakesTheSteps) {
  // One rule lives through the whole row, since each step depends on the reloads before it; the
  // moments must be listed in time order.
  CrashReloadRule rule;
  for (const Moment& moment : GetParam().moments) {
    SCOPED_TRACE(::testing::Message() << "at " << moment.at.count() << " us");
    if (moment.what == Happens::WaitedReloadRuns) {
      // Gives no step to compare, but moves the start of the gap, so leaving it out would change
      // the steps expected later in the row.
      rule.reload_was_due(instant(moment.at));
      continue;
    }
    WebProcessEnd end =
        moment.what == Happens::Dies ? WebProcessEnd::Died : WebProcessEnd::EndedByProgram;
    CrashReloadStep step = rule.process_ended(end, instant(moment.at));
    EXPECT_EQ(step.action, moment.expected.action);
    EXPECT_EQ(step.delay.count(), moment.expected.delay.count());
  }
}

constexpr microseconds s(int seconds) {
  return std::chrono::seconds(seconds);
}

// The delays follow from a gap of 10 s after the last reload. A death at 3 s waits 10 - 3 = 7 s.
// In GapCountsFromTheWaitedReload the reload runs at 10 s, so a death at 12 s waits until 20 s,
// and one at 31 s is 11 s after that reload and needs no wait. In the last row 10 s less 2500 us
// is 9997.5 ms, rounded up to 9998.
INSTANTIATE_TEST_SUITE_P(
    Rules, CrashReloadTable,
    ::testing::Values(
        CrashReloadCase{"FirstDeathReloadsAtOnce", {{s(0), Happens::Dies, kNow}}},
        // Ending the process on purpose is no crash, and no reload either.
        CrashReloadCase{"EndedByProgramIsLeftAlone",
                        {{s(0), Happens::EndedByProgram, kNothing}, {s(1), Happens::Dies, kNow}}},
        CrashReloadCase{
            "DeathWithinTheGapWaitsItOut",
            {{s(0), Happens::Dies, kNow}, {s(3), Happens::Dies, later(milliseconds(7000))}}},
        CrashReloadCase{"DeathAfterTheGapReloadsAtOnce",
                        {{s(0), Happens::Dies, kNow}, {s(10), Happens::Dies, kNow}}},
        // One waiting reload is enough, whatever else ends meanwhile.
        CrashReloadCase{"DeathWhileAReloadWaitsIsIgnored",
                        {{s(0), Happens::Dies, kNow},
                         {s(1), Happens::Dies, later(milliseconds(9000))},
                         {s(2), Happens::Dies, kNothing},
                         {s(3), Happens::EndedByProgram, kNothing}}},
        CrashReloadCase{"GapCountsFromTheWaitedReload",
                        {{s(0), Happens::Dies, kNow},
                         {s(1), Happens::Dies, later(milliseconds(9000))},
                         {s(10), Happens::WaitedReloadRuns, kNothing},
                         {s(12), Happens::Dies, later(milliseconds(8000))},
                         {s(20), Happens::WaitedReloadRuns, kNothing},
                         {s(31), Happens::Dies, kNow}}},
        // A timer never fires early: the rest of a millisecond counts as a whole one.
        CrashReloadCase{"PartOfAMillisecondRoundsUp",
                        {{s(0), Happens::Dies, kNow},
                         {microseconds(2500), Happens::Dies, later(milliseconds(9998))}}}),
    [](const ::testing::TestParamInfo<CrashReloadCase>& row) {
      // These become part of the test names, so each must be unique and hold only letters, digits
      // and underscores.
      return std::string(row.param.name);
    });

TEST(CrashReloadRule, APageThatDiesAtEveryLoadIsReloadedOncePerGap) {
  CrashReloadRule rule;
  const microseconds load_time = std::chrono::milliseconds(1);
  std::vector<microseconds> reloads;
  microseconds now{0};
  // The page dies 1 ms after each load. The first reload is at 0; the death at 1 ms is told to
  // wait 9999 ms, which gives 10 s, and so on. The bound is tested before the wait is added, so
  // the death at 50.001 s still leads to the reload at 60 s, the seventh.
  while (now < s(60)) {
    CrashReloadStep step = rule.process_ended(WebProcessEnd::Died, instant(now));
    ASSERT_NE(step.action, Action::None) << "a dead page left dead at " << now.count() << " us";
    if (step.action == Action::ReloadLater) {
      now += step.delay;
      rule.reload_was_due(instant(now));
    }
    reloads.push_back(now);
    now += load_time;
  }
  ASSERT_EQ(reloads.size(), 7u) << "at 0, 10, 20 ... 60 s";
  for (std::size_t i = 1; i < reloads.size(); ++i) {
    EXPECT_GE(reloads[i] - reloads[i - 1], CrashReloadRule::kGap) << "reload " << i;
  }
}

}  // namespace
}  // namespace pravela::shell
