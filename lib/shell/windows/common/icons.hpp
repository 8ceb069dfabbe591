// Images to and from the forms Win32 takes: icons for windows, the tray and the taskbar overlay,
// PNG through the Windows Imaging Component.
#pragma once

#include <optional>
#include <span>
#include <utility>

#include <windows.h>

#include "pravela/shell/error.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell::windows {

// An icon the program made, destroyed once.
class IconHandle {
 public:
  IconHandle() = default;
  explicit IconHandle(HICON icon) : icon_(icon) {}
  IconHandle(IconHandle&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  IconHandle& operator=(IconHandle&& other) noexcept {
    if (this != &other) {
      reset();
      icon_ = std::exchange(other.icon_, nullptr);
    }
    return *this;
  }
  IconHandle(const IconHandle&) = delete;
  IconHandle& operator=(const IconHandle&) = delete;
  ~IconHandle() { reset(); }

  HICON get() const { return icon_; }
  explicit operator bool() const { return icon_ != nullptr; }
  void reset() {
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = nullptr;
  }

 private:
  HICON icon_ = nullptr;
};

// An error when the buffer does not hold width * height * 4 bytes, or the image is empty.
Status check_image(const RgbaImage& image);

// A 32-bit icon with the image's alpha.
Result<IconHandle> icon_from_image(const RgbaImage& image);

// The icon's pixels at its own size, straight alpha; nullopt when they cannot be read.
std::optional<RgbaImage> image_from_icon(HICON icon);

// Any thread that may use COM. Straight-alpha RGBA.
Result<RgbaImage> decode_png(std::span<const unsigned char> png);

}  // namespace pravela::shell::windows
