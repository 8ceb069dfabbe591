// The window-placement file's contents and the restore decision, shared by every shell: what
// the file holds, its text form, and which parts of a remembered entry are applied to a new
// window. The file access itself is each shell's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pravela/shell/app.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell {

// One window's remembered placement, in physical pixels; the members in the file's order.
struct PlacementEntry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // the position before the last maximize
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  friend bool operator==(const PlacementEntry&, const PlacementEntry&) = default;
};

using PlacementMap = std::map<std::string, PlacementEntry, std::less<>>;  // by window label

// The file in the user's configuration folder for the identifier: the component's name, or this.
inline constexpr std::string_view kDefaultPlacementFileName = ".window-state.json";
std::string placement_file_name(const WindowPlacementComponent& component);
// A placement file is a few hundred bytes; anything far larger is not one.
inline constexpr std::size_t kMaxPlacementFileSize = 1 << 20;

// The file's text: an object keyed by label. Text that is not such an object gives no entries;
// an entry with a missing or mistyped member, or a number out of range, is left out alone.
PlacementMap parse_placement(std::string_view text);
// Indented JSON, members in the file's order.
std::string serialize_placement(const PlacementMap& entries);

// A monitor's rectangle in physical pixels.
struct MonitorArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What to apply to a new window from its remembered entry.
struct RestorePlan {
  PlacementEntry entry;
  PhysicalPosition position;  // the position to move to (the one before maximizing, if maximized)
  bool apply_decorations = false;
  bool apply_position = false;
  bool apply_size = false;
  bool apply_maximized = false;
  bool apply_fullscreen = false;
};

// None for an entry whose numbers are all zero and that is not maximized. The position only
// when a corner of the remembered rectangle lies on one of the monitors; visibility never.
std::optional<RestorePlan> plan_restore(const PlacementEntry& entry,
                                        const PlacementProperties& remembered,
                                        std::span<const MonitorArea> monitors);

}  // namespace pravela::shell
