#include "desktop/placement_file.hpp"

#include <windows.h>

#include <cwctype>

#include "common/wide.hpp"
#include "desktop/known_folders.hpp"
#include "desktop/own_files.hpp"
#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell::windows {
namespace {

std::wstring folder_of(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring name_of(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

PlacementMap read_placement_file(const std::wstring& path) {
  // Anything but a small plain file counts as no entry, as a corrupt one does.
  Result<std::string> text = read_own_file(path, kMaxPlacementFileSize);
  return text ? parse_placement(*text) : PlacementMap{};
}

Status write_placement_file(const std::wstring& path, const PlacementMap& entries) {
  return write_file_atomically(path, serialize_placement(entries));
}

void remove_interrupted_writes(const std::wstring& path) {
  const std::wstring folder = folder_of(path);
  const std::wstring prefix = name_of(path) + L".tmp";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool hex = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) hex = hex && std::iswxdigit(name[i]);
    bool plain =
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    // What cannot be removed stays for the next start.
    if (hex && plain) DeleteFileW((folder + L"\\" + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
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
