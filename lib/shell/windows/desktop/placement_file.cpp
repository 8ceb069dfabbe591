/*
 * Joins the shared placement rules to the disk and to the monitors. A refused read becomes an
 * empty map, so its reason is lost to the caller, while a failed write is reported.
 */
#include "desktop/placement_file.hpp"

#include <windows.h>

#include "desktop/own_files.hpp"
#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell::windows {

PlacementMap read_placement_file(const std::wstring& path) {
  // Anything but a small plain file counts as no entry, as a corrupt one does.
  Result<std::string> text = read_own_file(path, static_cast<long long>(kMaxPlacementFileSize));
  return text ? parse_placement(*text) : PlacementMap{};
}

Status write_placement_file(const std::wstring& path, const PlacementMap& entries) {
  return write_file_atomically(path, serialize_placement(entries));
}

std::vector<MonitorArea> connected_monitors() {
  std::vector<MonitorArea> monitors;
  // The lambda captures nothing, as a plain callback must, so the vector travels through LPARAM;
  // the enumeration ends before the call returns. A monitor that gives no information is left out
  // and TRUE goes on to the next.
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
          // The whole monitor, taskbar included: left -1920 and right 0 give a width of 1920.
          const RECT& area = info.rcMonitor;
          reinterpret_cast<std::vector<MonitorArea>*>(data)->push_back(
              MonitorArea{area.left, area.top, static_cast<std::uint32_t>(area.right - area.left),
                          static_cast<std::uint32_t>(area.bottom - area.top)});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace pravela::shell::windows
