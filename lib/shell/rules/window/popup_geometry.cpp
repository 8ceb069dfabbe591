/*
 * Works out which size and position a popup really asked for, given what the engine reported.
 * Values that look like the engine's defaults leave the matching field of the result unset.
 */
#include "pravela/shell/rules/window/popup_geometry.hpp"

namespace pravela::shell {
namespace {

// The engine's smallest window, which links report.
constexpr std::int32_t kEngineMinimum = 100;

bool size_requested(const ReportedGeometry& reported, const LogicalSize& opener) {
  // Has to come before the casts below, which would turn a negative side into a huge one.
  if (reported.width <= 0 || reported.height <= 0) return false;
  if (reported.width == kEngineMinimum && reported.height == kEngineMinimum) return false;
  const LogicalSize size{static_cast<std::uint32_t>(reported.width),
                         static_cast<std::uint32_t>(reported.height)};
  // A size equal to the opener's counts as not requested.
  return size != opener;
}

}  // namespace

RequestedGeometry requested_popup_geometry(const ReportedGeometry& reported,
                                           const LogicalSize& opener) {
  RequestedGeometry requested;
  if (size_requested(reported, opener)) {
    requested.size = LogicalSize{static_cast<std::uint32_t>(reported.width),
                                 static_cast<std::uint32_t>(reported.height)};
  }
  // Only 0, 0 together means no position; 0, 40 is taken as asked.
  if (reported.x != 0 || reported.y != 0)
    requested.position = LogicalPosition{reported.x, reported.y};
  return requested;
}

}  // namespace pravela::shell
