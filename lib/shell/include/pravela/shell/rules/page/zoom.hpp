// Page zoom: the steps browsers use, and the file that remembers each principal window's zoom
// across restarts (a file of its own beside the placement file, whose format is fixed).
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"

namespace pravela::shell {

inline constexpr double kDefaultZoom = 1.0;
// The file's name in the program's configuration folder, on every system.
inline constexpr char kZoomFileName[] = ".window-zoom.json";

// From 25 % to 500 %, as browsers step.
std::span<const double> zoom_steps();

// The next step up or down from any level (one read from a hand-edited file need not be a
// step); the ends stay where they are.
double zoom_in(double level);
double zoom_out(double level);

using ZoomLevels = std::map<std::string, double, std::less<>>;  // by window label

// The file's text: an object of window labels to levels; no text is no levels. Text that is not
// such an object is refused as a whole (the file is kept aside, not written over); a member that
// is not a finite number within the steps' range is left out alone.
Result<ZoomLevels> parse_zoom_levels(std::string_view text);
// Levels at the default are left out: a window without an entry opens at 100 %.
std::string serialize_zoom_levels(const ZoomLevels& levels);

}  // namespace pravela::shell
