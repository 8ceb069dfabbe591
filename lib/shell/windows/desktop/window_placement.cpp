/*
 * Loads the remembered placements once at construction, applies one to a tracked window when the
 * context reports its creation, and merges the windows' current placements into the same map
 * before writing it back. Until attach has supplied the table, nothing is restored and write saves
 * the entries as they were read.
 */
#include "desktop/window_placement.hpp"

#include "common/wide.hpp"
#include "desktop/placement_file.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::windows {

WindowPlacement::WindowPlacement(WindowPlacementComponent settings, std::wstring path)
    : settings_(std::move(settings)), path_(std::move(path)) {
  if (path_.empty()) return;
  entries_ = read_placement_file(path_);
  remove_interrupted_writes(path_);
}

bool WindowPlacement::tracks(std::string_view label) const {
  // Without a predicate in the settings, every label counts as tracked.
  return settings_.tracks ? settings_.tracks(label) : true;
}

void WindowPlacement::attach(ShellContext& context, WindowTable& table) {
  table_ = &table;
  // The hook captures this, so the object must stay alive, at the same address, for as long as the
  // hook can run.
  context.on_window_created = [this](const std::string& label, HWND) { restore(label); };
}

void WindowPlacement::restore(const std::string& label) {
  if (!tracks(label) || table_ == nullptr) return;
  auto found = entries_.find(label);
  if (found == entries_.end()) return;
  std::vector<MonitorArea> monitors = connected_monitors();
  std::optional<RestorePlan> plan = plan_restore(found->second, settings_.remembered, monitors);
  if (plan) table_->restore_placement(label, *plan);
}

Status WindowPlacement::write() {
  if (path_.empty()) return fail("the user's configuration folder is unknown");
  if (table_ != nullptr) {
    for (auto& [label, entry] : entries_) {
      // A label the table has no placement for yields nullopt and keeps its old entry.
      if (std::optional<PlacementEntry> latest = table_->placement(label)) entry = *latest;
    }
    // A tracked window of this run that the file did not hold yet.
    for (const std::string& label : table_->labels()) {
      if (!tracks(label) || entries_.contains(label)) continue;
      if (std::optional<PlacementEntry> latest = table_->placement(label)) {
        entries_.emplace(label, *latest);
      }
    }
  }
  return write_placement_file(path_, entries_);
}

}  // namespace pravela::shell::windows
