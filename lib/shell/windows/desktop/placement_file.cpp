#include "desktop/placement_file.hpp"

#include <windows.h>

#include "desktop/own_files.hpp"

namespace pravela::shell::windows {
namespace {

// A placement file is a few hundred bytes; anything far larger is not one.
constexpr long long kMaxFileSize = 1 << 20;

}  // namespace

PlacementMap read_placement_file(const std::wstring& path) {
  Result<std::string> text = read_own_file(path, kMaxFileSize);
  return text ? parse_placement(*text) : PlacementMap{};
}

Status write_placement_file(const std::wstring& path, const PlacementMap& entries) {
  return write_file_atomically(path, serialize_placement(entries));
}

std::vector<MonitorArea> connected_monitors() {
  std::vector<MonitorArea> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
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
