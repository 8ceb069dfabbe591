// What a page asked for when it opened a window. The engine reports a geometry for every new
// window but no flag for "the page asked for a size": `open()` without features and links
// report the opener's size (or the engine's 100 x 100 minimum), and no position reports 0,0.
// What differs from those was asked for; a page asking for exactly its opener's size gets the
// default size.
#pragma once

#include <cstdint>
#include <optional>

#include "pravela/shell/geometry.hpp"

namespace pravela::shell {

// A window's geometry as the engine reports it, in logical pixels.
struct ReportedGeometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct RequestedGeometry {
  std::optional<LogicalSize> size;
  std::optional<LogicalPosition> position;
  friend bool operator==(const RequestedGeometry&, const RequestedGeometry&) = default;
};

// `opener` is the size of the opener's view when the new window was made.
RequestedGeometry requested_popup_geometry(const ReportedGeometry& reported,
                                           const LogicalSize& opener);

}  // namespace pravela::shell
