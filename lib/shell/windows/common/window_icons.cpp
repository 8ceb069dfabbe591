#include "common/window_icons.hpp"

#include <utility>

#include "common/dpi.hpp"
#include "pravela/shell/rules/window/icon_choice.hpp"

namespace pravela::shell::windows {

WindowIcons::WindowIcons(HINSTANCE module, int resource, std::vector<RgbaImage> images)
    : module_(module), resource_(resource), images_(std::move(images)) {}

void WindowIcons::apply(HWND window) {
  const UINT dpi = dpi_of(window);
  HICON big = at_side(system_metric_at(SM_CXICON, dpi));
  HICON small = at_side(system_metric_at(SM_CXSMICON, dpi));
  if (big != nullptr) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small != nullptr) {
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
}

HICON WindowIcons::at_side(int side) {
  if (side <= 0) return nullptr;
  if (auto found = made_.find(side); found != made_.end()) return found->second.get();
  // The loader picks the resource's entry nearest the size and scales only when none matches.
  IconHandle icon(static_cast<HICON>(
      LoadImageW(module_, MAKEINTRESOURCEW(resource_), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
  if (!icon) {
    if (const RgbaImage* image = icon_for_side(images_, static_cast<std::uint32_t>(side))) {
      if (Result<IconHandle> made = icon_from_image(*image)) icon = std::move(*made);
    }
  }
  // A size that cannot be made is not retried at every window: the null is kept too.
  return made_.emplace(side, std::move(icon)).first->second.get();
}

}  // namespace pravela::shell::windows
