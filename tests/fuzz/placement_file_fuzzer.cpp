// libFuzzer target for the window-placement file: the input is the file's text. Invariants:
//  - text that is not one JSON object gives no entries, and a file holding it reads the same;
//  - what was read, written out again, is JSON and reads back as the same entries;
//  - a file with the text reads as the text does;
//  - the restore plan of every entry takes only what the entry and the remembered properties
//    allow, and moves the window to the position it remembered.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "desktop/placement_file.hpp"
#include "fuzz_input.hpp"

namespace pravela {
namespace {

using fuzz::check;
using shell::PlacementEntry;
using shell::PlacementMap;

// In memory where the system offers it: the file is written at every execution.
const std::string& file_path() {
  static const std::string path = [] {
    std::string folder = g_file_test("/dev/shm", G_FILE_TEST_IS_DIR) ? "/dev/shm" : g_get_tmp_dir();
    folder += "/pravela-placement-fuzz-XXXXXX";
    check(g_mkdtemp(folder.data()) != nullptr, "no temporary folder", folder);
    return folder + "/.window-state.json";
  }();
  return path;
}

void write_file(std::string_view text) {
  std::FILE* file = std::fopen(file_path().c_str(), "wb");
  check(file != nullptr, "cannot write the temporary file", file_path());
  check(std::fwrite(text.data(), 1, text.size(), file) == text.size(), "short write");
  check(std::fclose(file) == 0, "cannot close the temporary file");
}

void check_plans(const PlacementMap& entries, unsigned flags) {
  std::vector<shell::MonitorArea> monitors;
  for (const auto& [label, entry] : entries) {
    monitors.push_back({entry.x, entry.y, entry.width, entry.height});
  }
  const shell::PlacementProperties remembered{.size = (flags & 1) != 0,
                                              .position = (flags & 2) != 0,
                                              .maximized = (flags & 4) != 0,
                                              .decorations = (flags & 8) != 0,
                                              .fullscreen = (flags & 16) != 0,
                                              .visible = (flags & 32) != 0};
  for (const auto& [label, entry] : entries) {
    const auto plan = shell::plan_restore(entry, remembered, monitors);
    const bool all_zero = entry.width == 0 && entry.height == 0 && entry.x == 0 && entry.y == 0 &&
                          entry.prev_x == 0 && entry.prev_y == 0;
    check(plan.has_value() == !(all_zero && !entry.maximized), "plan for an empty entry", label);
    if (!plan) continue;
    check(plan->entry == entry, "plan changes the entry", label);
    const shell::PhysicalPosition expected =
        entry.maximized ? shell::PhysicalPosition{entry.prev_x, entry.prev_y}
                        : shell::PhysicalPosition{entry.x, entry.y};
    check(plan->position.x == expected.x && plan->position.y == expected.y, "plan's position",
          label);
    check(!plan->apply_size || (remembered.size && entry.width > 0 && entry.height > 0),
          "plan applies a size it may not", label);
    check(!plan->apply_position || remembered.position, "plan applies a position", label);
    check(!plan->apply_maximized || (remembered.maximized && entry.maximized), "plan maximizes",
          label);
    check(!plan->apply_fullscreen || (remembered.fullscreen && entry.fullscreen),
          "plan goes fullscreen", label);
    check(plan->apply_decorations == remembered.decorations, "plan's decorations", label);
  }
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PlacementMap entries = shell::parse_placement(text);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    check(entries.empty(), "entries from text that is no JSON object", text);
  }
  check(entries.size() <= (document.is_object() ? document.size() : 0), "more entries than members",
        text);

  const std::string written = shell::serialize_placement(entries);
  check(nlohmann::json::accept(written), "written text is not JSON", written);
  check(shell::parse_placement(written) == entries, "entries do not read back", text, written);

  write_file(text);
  check(shell::gtk::read_placement_file(file_path()) == entries, "the file reads otherwise", text);

  check_plans(entries, size > 0 ? data[size - 1] : 0);
  return 0;
}
