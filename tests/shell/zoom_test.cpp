// Zoom steps and the zoom file's text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pravela/shell/rules/page/zoom.hpp"

namespace pravela::shell {
namespace {

TEST(ZoomSteps, WalkTheBrowsersStepsBothWaysAndStopAtTheEnds) {
  std::vector<double> up{kDefaultZoom};
  while (up.back() < 5.0 && up.size() < 40) up.push_back(zoom_in(up.back()));
  EXPECT_EQ(up, (std::vector<double>{1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0}));
  EXPECT_EQ(zoom_in(5.0), 5.0);

  std::vector<double> down{kDefaultZoom};
  while (down.back() > 0.25 && down.size() < 40) down.push_back(zoom_out(down.back()));
  EXPECT_EQ(down, (std::vector<double>{1.0, 0.9, 0.8, 0.75, 0.67, 0.5, 0.33, 0.25}));
  EXPECT_EQ(zoom_out(0.25), 0.25);
}

TEST(ZoomSteps, StepFromLevelsThatAreNoStep) {
  EXPECT_EQ(zoom_in(1.3), 1.5);  // a hand-edited file
  EXPECT_EQ(zoom_out(1.3), 1.25);
  EXPECT_EQ(zoom_in(1.0999999), 1.25);  // what an engine gives back for 1.1
  EXPECT_EQ(zoom_out(1.1000001), 1.0);
  EXPECT_EQ(zoom_in(9.0), 5.0);
  EXPECT_EQ(zoom_out(0.01), 0.25);
}

struct FileCase {
  const char* name;
  const char* text;
  ZoomLevels expected;
  bool refused = false;  // not a zoom file at all: kept aside rather than written over
};

void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.name;
}

class ZoomFileTable : public ::testing::TestWithParam<FileCase> {};

TEST_P(ZoomFileTable, ReadsWhatIsUsable) {
  Result<ZoomLevels> read = parse_zoom_levels(GetParam().text);
  ASSERT_EQ(!read, GetParam().refused) << (read ? "" : read.error().text);
  if (read) {
    EXPECT_EQ(*read, GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Text, ZoomFileTable,
    ::testing::Values(FileCase{"Levels",
                               R"({"main": 1.25, "backoffice": 0.9})",
                               {{"backoffice", 0.9}, {"main", 1.25}}},
                      FileCase{"AnIntegerIsALevel", R"({"main": 2})", {{"main", 2.0}}},
                      FileCase{"Empty", "", {}}, FileCase{"NotJson", "{\"main\": 1.25", {}, true},
                      FileCase{"NotAnObject", "[1.25]", {}, true},
                      FileCase{"Null", "null", {}, true},
                      FileCase{"BadMembersAlone",
                               R"({"main": "1.25", "a": true, "b": null, "c": {}, "d": 0.1, "e": 6,
                     "f": -1, "": 1.5, "backoffice": 3})",
                               {{"backoffice", 3.0}}},
                      // The JSON reader refuses a number past a double as it refuses bad text.
                      FileCase{"HugeNumber", R"({"main": 1e400})", {}, true}));

TEST(ZoomFile, WritesWhatItReadsLeavingOutTheDefault) {
  ZoomLevels levels{{"main", 1.25}, {"backoffice", 0.67}, {"other", kDefaultZoom}};
  Result<ZoomLevels> read = parse_zoom_levels(serialize_zoom_levels(levels));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (ZoomLevels{{"main", 1.25}, {"backoffice", 0.67}}));
}

}  // namespace
}  // namespace pravela::shell
