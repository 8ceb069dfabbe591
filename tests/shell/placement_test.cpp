// The window-placement file's text and the restore decision, shared by every shell.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell {
namespace {

const PlacementEntry kEntry{1280, 800, -10, 20, 30, 40, false, true, true, false};

TEST(PlacementText, WritesIndentedMembersInOrder) {
  EXPECT_EQ(serialize_placement({{"main", kEntry}}),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1280,\n"
            "    \"height\": 800,\n"
            "    \"x\": -10,\n"
            "    \"y\": 20,\n"
            "    \"prev_x\": 30,\n"
            "    \"prev_y\": 40,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": false\n"
            "  }\n"
            "}\n");
}

TEST(PlacementText, ReadsWhatItWrites) {
  PlacementMap entries{
      {"main", kEntry},
      {"other", {4294967295u, 1, -2147483647 - 1, 2147483647, 0, 0, true, false, false, true}}};
  EXPECT_EQ(parse_placement(serialize_placement(entries)), entries);
}

TEST(PlacementText, MalformedTextLosesOnlyWhatIsMalformed) {
  const std::string good = R"("main": {"width": 1280, "height": 800, "x": -10, "y": 20,
      "prev_x": 30, "prev_y": 40, "maximized": false, "visible": true, "decorated": true,
      "fullscreen": false})";
  struct Case {
    std::string text;
    std::size_t entries;
  };
  const Case cases[] = {
      {"{" + good + "}", 1},
      {"{" + good + ", \"extra\": 1}", 1},           // a value that is not an entry
      {"{" + good + ", \"b\": {\"width\": 1}}", 1},  // members missing
      {"{" + good + R"(, "b": {"width": -1, "height": 1, "x": 0, "y": 0, "prev_x": 0,
          "prev_y": 0, "maximized": false, "visible": true, "decorated": true,
          "fullscreen": false}})",
       1},  // negative size
      {"{" + good + R"(, "b": {"width": 1, "height": 1, "x": 2147483648, "y": 0,
          "prev_x": 0, "prev_y": 0, "maximized": false, "visible": true, "decorated": true,
          "fullscreen": false}})",
       1},  // position out of range
      {"{" + good + R"(, "b": {"width": 1.5, "height": 1, "x": 0, "y": 0, "prev_x": 0,
          "prev_y": 0, "maximized": 0, "visible": true, "decorated": true,
          "fullscreen": false}})",
       1},              // a fraction and a number for a flag
      {"{" + good, 0},  // torn
      {"[" + good + "]", 0},
      {"", 0},
      {"null", 0},
      {std::string("{\"ma\xff\": 1}"), 0},  // not UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_placement(c.text).size(), c.entries) << c.text;
  }
  EXPECT_EQ(parse_placement("{" + good + "}").at("main"), kEntry);
}

TEST(PlanRestore, AppliesOnlyWhatFitsTheMonitorsNow) {
  const std::vector<MonitorArea> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const PlacementProperties all;
  struct Case {
    const char* name;
    PlacementEntry entry;
    std::optional<PhysicalPosition> position;  // nullopt: the position is not applied
  };
  const Case cases[] = {
      {"on the first monitor",
       {800, 600, 100, 100, 0, 0, false, true, true, false},
       PhysicalPosition{100, 100}},
      {"on the second monitor",
       {800, 600, 2000, 100, 0, 0, false, true, true, false},
       PhysicalPosition{2000, 100}},
      {"only the bottom-right corner on a monitor",
       {800, 600, -799, -599, 0, 0, false, true, true, false},
       PhysicalPosition{-799, -599}},
      {"just off every monitor",
       {800, 600, -800, -600, 0, 0, false, true, true, false},
       std::nullopt},
      {"on a monitor that is gone",
       {800, 600, 4000, 100, 0, 0, false, true, true, false},
       std::nullopt},
      {"maximized: the position before maximizing",
       {1280, 1024, 1920, 0, 50, 60, true, true, true, false},
       PhysicalPosition{50, 60}},
      {"maximized on a monitor that is gone",
       {1280, 1024, 3200, 0, 3300, 60, true, true, true, false},
       std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<RestorePlan> plan = plan_restore(c.entry, all, monitors);
    ASSERT_TRUE(plan) << c.name;
    EXPECT_EQ(plan->apply_position, c.position.has_value()) << c.name;
    if (c.position) {
      EXPECT_EQ(plan->position, *c.position) << c.name;
    }
    EXPECT_TRUE(plan->apply_size) << c.name;
    EXPECT_EQ(plan->apply_maximized, c.entry.maximized) << c.name;
  }
}

TEST(PlanRestore, ZeroEntriesAndSettingsThatRememberNothing) {
  const std::vector<MonitorArea> monitors{{0, 0, 1920, 1080}};
  PlacementEntry zero{0, 0, 0, 0, 0, 0, false, false, false, true};
  EXPECT_FALSE(plan_restore(zero, {}, monitors));  // counts as no entry, whatever its flags

  PlacementEntry zero_maximized = zero;
  zero_maximized.maximized = true;
  std::optional<RestorePlan> plan = plan_restore(zero_maximized, {}, monitors);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->apply_maximized);
  EXPECT_FALSE(plan->apply_size);  // no size to give

  PlacementProperties nothing{false, false, false, false, false, false};
  PlacementEntry full{800, 600, 10, 10, 0, 0, true, true, false, true};
  plan = plan_restore(full, nothing, monitors);
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->apply_decorations || plan->apply_position || plan->apply_size ||
               plan->apply_maximized || plan->apply_fullscreen);

  plan = plan_restore(full, {}, {});  // no monitor at all: never a position
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->apply_position);
  EXPECT_TRUE(plan->apply_decorations && plan->apply_fullscreen);
}

}  // namespace
}  // namespace pravela::shell
