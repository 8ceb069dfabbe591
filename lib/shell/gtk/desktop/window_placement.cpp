/*
 * Keeps window placements in a map by label, loaded from the file at construction and saved by
 * write(). attach() installs two callbacks: a new window is looked up in the map and restored
 * through the window table, and a later change of placement replaces its entry. write() first
 * refreshes the entries from the table, then saves the whole map.
 */
#include "desktop/window_placement.hpp"

#include <vector>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/window/placement.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {
namespace {

std::vector<MonitorArea> connected_monitors(GtkWindow* window) {
  std::vector<MonitorArea> monitors;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (display == nullptr) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == nullptr) continue;
    GdkRectangle area;
    // Position and size are both multiplied: a 1920x1080 area at x 1920 with scale 2 becomes
    // 3840x2160 at x 3840. The lower bounds of 1 and 0 keep a bad scale from wiping out the area
    // and a negative size from wrapping to a huge unsigned one.
    gdk_monitor_get_geometry(monitor, &area);
    // GDK reports logical pixels; the file holds physical ones.
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    monitors.push_back(MonitorArea{area.x * scale, area.y * scale,
                                   static_cast<std::uint32_t>(std::max(0, area.width) * scale),
                                   static_cast<std::uint32_t>(std::max(0, area.height) * scale)});
  }
  return monitors;
}

PlacementEntry entry_from(const TrackedPlacement& placement) {
  // The fields are filled by position, so this order has to follow the declaration of
  // PlacementEntry; two swapped neighbours of the same type would still compile.
  return PlacementEntry{placement.inner_size.width,
                        placement.inner_size.height,
                        placement.position.x,
                        placement.position.y,
                        placement.position_before_maximize.x,
                        placement.position_before_maximize.y,
                        placement.maximized,
                        placement.visible,
                        placement.decorated,
                        placement.fullscreen};
}

}  // namespace

WindowPlacement::WindowPlacement(WindowPlacementComponent settings, const std::string& identifier)
    : settings_(std::move(settings)) {
  std::string file_name = placement_file_name(settings_);
  GCharPtr path(
      g_build_filename(g_get_user_config_dir(), identifier.c_str(), file_name.c_str(), nullptr));
  path_ = path.get();
  entries_ = read_placement_file(path_);
  remove_interrupted_writes(path_);
}

bool WindowPlacement::tracks(std::string_view label) const {
  if (!settings_.tracks) return true;
  // The program's hook, called from window signals: one that throws leaves the window untracked.
  return guarded([&] { return settings_.tracks(label); }, false);
}

// Both callbacks capture this, so the component must neither move nor go away while the context
// can still call them. Setting them replaces whatever was assigned before.
void WindowPlacement::attach(ShellContext& context, WindowTable& table) {
  table_ = &table;
  context.on_window_created = [this](const std::string& label, GtkWindow* window) {
    restore(label, window);
  };
  context.on_placement_changed = [this](const std::string& label,
                                        const TrackedPlacement& placement) {
    remember(label, placement);
  };
}

// Leaves the window as it was built if it is untracked, has no remembered entry, or plan_restore
// gives no plan for the monitors connected now.
void WindowPlacement::restore(const std::string& label, GtkWindow* window) {
  if (!tracks(label) || table_ == nullptr) return;
  auto found = entries_.find(label);
  if (found == entries_.end()) return;
  std::vector<MonitorArea> monitors = connected_monitors(window);
  std::optional<RestorePlan> plan = plan_restore(found->second, settings_.remembered, monitors);
  if (!plan) return;
  TrackedPlacement placement;
  placement.position = plan->position;
  placement.inner_size = PhysicalSize{plan->entry.width, plan->entry.height};
  placement.position_before_maximize = PhysicalPosition{plan->entry.prev_x, plan->entry.prev_y};
  placement.maximized = plan->entry.maximized;
  placement.decorated = plan->entry.decorated;
  placement.fullscreen = plan->entry.fullscreen;
  placement.visible = plan->entry.visible;
  // The values and the choice of which to apply travel separately: placement is filled in
  // completely, and only the properties marked here are to be applied.
  PlacementProperties which;
  which.decorations = plan->apply_decorations;
  which.position = plan->apply_position;
  which.size = plan->apply_size;
  which.maximized = plan->apply_maximized;
  which.fullscreen = plan->apply_fullscreen;
  which.visible = false;  // a window is shown as it was built, whatever it was at exit
  // A failed restore is no reason to stop the window from opening, so its result is dropped.
  ignore(table_->restore_placement(label, placement, which));
}

void WindowPlacement::remember(const std::string& label, const TrackedPlacement& placement) {
  if (!tracks(label)) return;
  entries_[label] = entry_from(placement);
}

Status WindowPlacement::write() {
  if (table_ != nullptr) {
    // A window closed earlier in the run gives no placement here and keeps what remember() last
    // stored; one that never opened keeps what the file held.
    for (auto& [label, entry] : entries_) {
      if (std::optional<TrackedPlacement> latest = table_->placement(label)) {
        entry = entry_from(*latest);
      }
    }
  }
  return write_placement_file(path_, entries_);
}

}  // namespace pravela::shell::gtk
