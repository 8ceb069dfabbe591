// What a page asked for when it opened a window, told from what the engine reports.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "pravela/shell/rules/window/popup_geometry.hpp"

namespace pravela::shell {
namespace {

struct GeometryCase {
  const char* name;
  ReportedGeometry reported;
  LogicalSize opener;
  RequestedGeometry expected;
};

void PrintTo(const GeometryCase& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace

void PrintTo(const RequestedGeometry& g, std::ostream* out) {
  *out << "size ";
  if (g.size) {
    *out << g.size->width << "x" << g.size->height;
  } else {
    *out << "none";
  }
  *out << ", position ";
  if (g.position) {
    *out << g.position->x << "," << g.position->y;
  } else {
    *out << "none";
  }
}

namespace {

class PopupGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PopupGeometryTable, TellsWhatWasAskedFor) {
  const GeometryCase& c = GetParam();
  EXPECT_EQ(requested_popup_geometry(c.reported, c.opener), c.expected);
}

constexpr LogicalSize kOpener{800, 600};
constexpr std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Rules, PopupGeometryTable,
    ::testing::Values(
        GeometryCase{
            "SizeAndPositionAsked", {10, 20, 400, 300}, kOpener, {{{400, 300}}, {{10, 20}}}},
        GeometryCase{"SizeOnly", {0, 0, 400, 300}, kOpener, {{{400, 300}}, kNone}},
        // A link reports the engine's minimum at 0,0; `open()` without features the opener's.
        GeometryCase{"LinkAsksNothing", {0, 0, 100, 100}, kOpener, {kNone, kNone}},
        GeometryCase{"OpenWithoutFeaturesAsksNothing", {0, 0, 800, 600}, kOpener, {kNone, kNone}},
        GeometryCase{
            "OpenersSizeElsewhereIsOnlyAPosition", {5, 6, 800, 600}, kOpener, {kNone, {{5, 6}}}},
        // Only one side like the opener's is still a size of the page's own.
        GeometryCase{
            "OneSideLikeTheOpenersIsAsked", {0, 0, 800, 300}, kOpener, {{{800, 300}}, kNone}},
        GeometryCase{"MinimumWidthAloneIsAsked", {0, 0, 100, 250}, kOpener, {{{100, 250}}, kNone}},
        GeometryCase{"NoSizeAtAllAsksNothing", {0, 0, 0, 0}, kOpener, {kNone, kNone}},
        GeometryCase{
            "NegativeSizeIgnoredPositionKept", {-50, 0, -1, 300}, kOpener, {kNone, {{-50, 0}}}},
        // An opener not laid out yet has no size to compare with.
        GeometryCase{"UnsizedOpener", {0, 0, 400, 300}, {0, 0}, {{{400, 300}}, kNone}}),
    [](const ::testing::TestParamInfo<GeometryCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace pravela::shell
