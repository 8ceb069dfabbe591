/*
 * Reads and writes the saved placement of windows as JSON, and works out what of it to restore.
 * Parsing drops a damaged entry and keeps the others, so one bad window does not cost the rest
 * their place. The restore plan then weighs an entry against the properties that are to be
 * remembered and the monitors present now. It only describes what to apply; nothing here touches a
 * window.
 */
#include "pravela/shell/rules/window/placement.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <nlohmann/json.hpp>

namespace pravela::shell {
namespace {

// Empty for a field that is missing, negative, fractional or too large for 32 bits.
std::optional<std::uint32_t> read_unsigned(const nlohmann::json& entry, const char* name) {
  auto found = entry.find(name);
  if (found == entry.end() || !found->is_number_unsigned()) return std::nullopt;
  auto value = found->get<std::uint64_t>();
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::int32_t> read_signed(const nlohmann::json& entry, const char* name) {
  auto found = entry.find(name);
  if (found == entry.end() || !found->is_number_integer()) return std::nullopt;
  // The JSON library stores a parsed non-negative integer as unsigned, and is_number_integer()
  // holds for it too. It is checked as unsigned first, since a value above the signed 64-bit range
  // would turn negative if read as int64.
  if (found->is_number_unsigned()) {
    auto value = found->get<std::uint64_t>();
    if (value > std::uint64_t{std::numeric_limits<std::int32_t>::max()}) return std::nullopt;
    return static_cast<std::int32_t>(value);
  }
  auto value = found->get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<bool> read_flag(const nlohmann::json& entry, const char* name) {
  auto found = entry.find(name);
  if (found == entry.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::optional<PlacementEntry> read_entry(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto width = read_unsigned(entry, "width");
  auto height = read_unsigned(entry, "height");
  auto x = read_signed(entry, "x");
  auto y = read_signed(entry, "y");
  auto prev_x = read_signed(entry, "prev_x");
  auto prev_y = read_signed(entry, "prev_y");
  auto maximized = read_flag(entry, "maximized");
  auto visible = read_flag(entry, "visible");
  auto decorated = read_flag(entry, "decorated");
  auto fullscreen = read_flag(entry, "fullscreen");
  // Every field is required: one that is missing or of the wrong type rejects the whole entry, so
  // no half-filled placement gets through.
  if (!width || !height || !x || !y || !prev_x || !prev_y || !maximized || !visible || !decorated ||
      !fullscreen) {
    return std::nullopt;
  }
  // The values are matched by position, so their order has to follow the members of
  // PlacementEntry. Neighbours of the same type would swap without a compile error.
  return PlacementEntry{*width,  *height,    *x,       *y,         *prev_x,
                        *prev_y, *maximized, *visible, *decorated, *fullscreen};
}

bool is_all_zero(const PlacementEntry& entry) {
  return entry.width == 0 && entry.height == 0 && entry.x == 0 && entry.y == 0 &&
         entry.prev_x == 0 && entry.prev_y == 0;
}

bool lies_on(const MonitorArea& monitor, std::int64_t x, std::int64_t y) {
  // The right and bottom edges are outside: a monitor at 0 with width 1920 covers columns 0 to
  // 1919. The 64-bit sums cannot overflow as 32-bit ones could.
  return x >= monitor.x && x < std::int64_t{monitor.x} + monitor.width && y >= monitor.y &&
         y < std::int64_t{monitor.y} + monitor.height;
}

bool any_corner_on_a_monitor(PhysicalPosition position, const PlacementEntry& entry,
                             std::span<const MonitorArea> monitors) {
  // The corner pixels of the rectangle: the last column and row are inside it.
  const std::int64_t left = position.x;
  const std::int64_t top = position.y;
  // With left 100 and width 800 the last column is 899. A width of 0 counts as 1, so that right
  // never falls before left.
  const std::int64_t right = left + std::max<std::int64_t>(entry.width, 1) - 1;
  const std::int64_t bottom = top + std::max<std::int64_t>(entry.height, 1) - 1;
  const std::array<std::array<std::int64_t, 2>, 4> corners{
      {{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
  for (const MonitorArea& monitor : monitors) {
    for (const auto& corner : corners) {
      if (lies_on(monitor, corner[0], corner[1])) return true;
    }
  }
  return false;
}

}  // namespace

PlacementMap parse_placement(std::string_view text) {
  PlacementMap entries;
  nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Unreadable text counts as no saved placement, not as an error.
  if (document.is_discarded() || !document.is_object()) return entries;
  for (const auto& [label, value] : document.items()) {
    if (std::optional<PlacementEntry> entry = read_entry(value)) entries.emplace(label, *entry);
  }
  return entries;
}

std::string serialize_placement(const PlacementMap& entries) {
  // The ordered variant writes the fields in the order they are set here; the plain one would sort
  // them by name.
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  for (const auto& [label, entry] : entries) {
    nlohmann::ordered_json value;
    value["width"] = entry.width;
    value["height"] = entry.height;
    value["x"] = entry.x;
    value["y"] = entry.y;
    value["prev_x"] = entry.prev_x;
    value["prev_y"] = entry.prev_y;
    value["maximized"] = entry.maximized;
    value["visible"] = entry.visible;
    value["decorated"] = entry.decorated;
    value["fullscreen"] = entry.fullscreen;
    document[label] = std::move(value);
  }
  // Labels are the program's own, but replace rather than throw on text that is not UTF-8.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::optional<RestorePlan> plan_restore(const PlacementEntry& entry,
                                        const PlacementProperties& remembered,
                                        std::span<const MonitorArea> monitors) {
  // An entry of zeros holds no place or size worth restoring, but being maximized is still worth
  // it.
  if (is_all_zero(entry) && !entry.maximized) return std::nullopt;
  RestorePlan plan;
  plan.entry = entry;
  // A maximized entry takes its position from the prev_ pair. The position chosen here is also the
  // one tested against the monitors below.
  plan.position = entry.maximized ? PhysicalPosition{entry.prev_x, entry.prev_y}
                                  : PhysicalPosition{entry.x, entry.y};
  plan.apply_decorations = remembered.decorations;
  // Without a corner on a present monitor the position is not applied, so a window last seen on a
  // monitor now unplugged does not open out of sight.
  plan.apply_position =
      remembered.position && any_corner_on_a_monitor(plan.position, entry, monitors);
  plan.apply_size = remembered.size && entry.width > 0 && entry.height > 0;
  // These two only ever switch a state on; a saved false leaves the window as it is.
  plan.apply_maximized = remembered.maximized && entry.maximized;
  plan.apply_fullscreen = remembered.fullscreen && entry.fullscreen;
  return plan;
}

std::string placement_file_name(const WindowPlacementComponent& component) {
  return component.file_name.empty() ? std::string(kDefaultPlacementFileName) : component.file_name;
}

}  // namespace pravela::shell
