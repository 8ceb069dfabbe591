#include "desktop/placement_file.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <nlohmann/json.hpp>

#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

// A placement file is a few hundred bytes; anything far larger is not one.
constexpr gsize kMaxFileSize = 1 << 20;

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
  if (!width || !height || !x || !y || !prev_x || !prev_y || !maximized || !visible || !decorated ||
      !fullscreen) {
    return std::nullopt;
  }
  return PlacementEntry{*width,  *height,    *x,       *y,         *prev_x,
                        *prev_y, *maximized, *visible, *decorated, *fullscreen};
}

bool is_all_zero(const PlacementEntry& entry) {
  return entry.width == 0 && entry.height == 0 && entry.x == 0 && entry.y == 0 &&
         entry.prev_x == 0 && entry.prev_y == 0;
}

bool lies_on(const MonitorArea& monitor, std::int64_t x, std::int64_t y) {
  return x >= monitor.x && x < std::int64_t{monitor.x} + monitor.width && y >= monitor.y &&
         y < std::int64_t{monitor.y} + monitor.height;
}

bool any_corner_on_a_monitor(PhysicalPosition position, const PlacementEntry& entry,
                             std::span<const MonitorArea> monitors) {
  // The corner pixels of the rectangle: the last column and row are inside it.
  const std::int64_t left = position.x;
  const std::int64_t top = position.y;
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
  if (document.is_discarded() || !document.is_object()) return entries;
  for (const auto& [label, value] : document.items()) {
    if (std::optional<PlacementEntry> entry = read_entry(value)) entries.emplace(label, *entry);
  }
  return entries;
}

std::string serialize_placement(const PlacementMap& entries) {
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

PlacementMap read_placement_file(const std::string& path) {
  // Checked before reading, on the file actually opened: a named pipe would block start-up, and a
  // link to a device such as /dev/zero would be read without end. Anything but a small regular
  // file counts as no entry, as a corrupt one does.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<gsize>(info.st_size) <= kMaxFileSize) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < text.size()) {
      ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // shrunk meanwhile, or unreadable: what was read is judged as is
      filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
  }
  ::close(fd);
  return parse_placement(text);
}

Status write_placement_file(const std::string& path, const PlacementMap& entries) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
    return fail(std::string("cannot create ") + folder.get() + ": " + g_strerror(errno));
  }
  const std::string text = serialize_placement(entries);
  GErrorPtr error;
  // CONSISTENT: a temporary file renamed over the old one; DURABLE: flushed before the rename.
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                0600, error.out())) {
    return fail(error.message());
  }
  return {};
}

void remove_interrupted_writes(const std::string& path) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  GCharPtr base(g_path_get_basename(path.c_str()));
  const std::string prefix = std::string(base.get()) + ".";
  GDir* dir = g_dir_open(folder.get(), 0, nullptr);
  if (dir == nullptr) return;  // no folder yet: nothing was ever written
  std::vector<std::string> stale;
  while (const gchar* name = g_dir_read_name(dir)) {
    std::string_view entry = name;
    if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) continue;
    if (std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                    [](char c) { return g_ascii_isalnum(c); })) {
      stale.emplace_back(name);
    }
  }
  g_dir_close(dir);
  for (const std::string& name : stale) {
    GCharPtr full(g_build_filename(folder.get(), name.c_str(), nullptr));
    struct stat info {};
    // Only a regular file is one of ours; what cannot be removed stays for the next start.
    if (::lstat(full.get(), &info) == 0 && S_ISREG(info.st_mode)) (void)g_unlink(full.get());
  }
}

std::optional<RestorePlan> plan_restore(const PlacementEntry& entry,
                                        const PlacementProperties& remembered,
                                        std::span<const MonitorArea> monitors) {
  if (is_all_zero(entry) && !entry.maximized) return std::nullopt;
  RestorePlan plan;
  plan.entry = entry;
  plan.position = entry.maximized ? PhysicalPosition{entry.prev_x, entry.prev_y}
                                  : PhysicalPosition{entry.x, entry.y};
  plan.apply_decorations = remembered.decorations;
  plan.apply_position =
      remembered.position && any_corner_on_a_monitor(plan.position, entry, monitors);
  plan.apply_size = remembered.size && entry.width > 0 && entry.height > 0;
  plan.apply_maximized = remembered.maximized && entry.maximized;
  plan.apply_fullscreen = remembered.fullscreen && entry.fullscreen;
  return plan;
}

}  // namespace pravela::shell::gtk
