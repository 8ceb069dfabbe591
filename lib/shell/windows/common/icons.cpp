/*
 * Converts between the program's straight-alpha RGBA images and Win32 icons, and decodes PNG data
 * into such images. Towards an icon, the pixels are checked, premultiplied, reordered to BGRA and
 * copied into a bitmap from which the icon is made; the way back reads the icon's colour bitmap
 * and undoes both steps. PNG decoding runs a chain of imaging components inside a COM scope. GDI
 * objects are released by hand, so the order of the cleanup matters, while COM interfaces release
 * themselves.
 */
#include "common/icons.hpp"

#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/com_ptr.hpp"
#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

// COM for the calling thread while a decode runs; the UI thread has it already.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    // S_FALSE, for a thread already initialised in this mode, is a success too and needs its own
    // CoUninitialize. A thread in another mode gives a failure: nothing was added, so nothing is
    // undone, and the decode uses the COM that is there.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// Top-down 32-bit BGRA with premultiplied alpha: what icons and layered drawing take.
std::vector<std::uint8_t> premultiplied_bgra(const RgbaImage& image) {
  std::vector<std::uint8_t> bgra(image.rgba.size());
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const unsigned alpha = image.rgba[i + 3];
    // Red 200 at alpha 128 is stored as 200 * 128 / 255 = 100, rounded down. The product is
    // computed as unsigned, so it does not overflow a byte before the division.
    bgra[i + 0] = static_cast<std::uint8_t>(image.rgba[i + 2] * alpha / 255);
    bgra[i + 1] = static_cast<std::uint8_t>(image.rgba[i + 1] * alpha / 255);
    bgra[i + 2] = static_cast<std::uint8_t>(image.rgba[i + 0] * alpha / 255);
    bgra[i + 3] = static_cast<std::uint8_t>(alpha);
  }
  return bgra;
}

}  // namespace

Status check_image(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0) return fail("the image is empty");
  // Widening the first factor makes the whole product std::size_t; in 32 bits, 65536 * 65536 * 4
  // would wrap to 0 and match an empty buffer.
  if (image.rgba.size() != std::size_t{image.width} * image.height * 4) {
    return fail("the image data does not match its size");
  }
  return {};
}

Result<IconHandle> icon_from_image(const RgbaImage& image) {
  if (Status valid = check_image(image); !valid) return failure_of(valid);
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);  // top-down, as the image's rows run
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // The masks apply to little-endian 32-bit pixels, so the bytes in memory run blue, green, red,
  // alpha, as premultiplied_bgra writes them.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr || bits == nullptr) return fail(last_error_text("CreateDIBSection"));
  std::vector<std::uint8_t> bgra = premultiplied_bgra(image);
  // One copy fills the bitmap: rows of 32-bit pixels have no padding, and check_image has
  // established that the buffer holds exactly width * height * 4 bytes.
  std::memcpy(bits, bgra.data(), bgra.size());
  // The mask is unused for a 32-bit image with alpha, but an icon needs one.
  HBITMAP mask =
      CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // The error text is taken before the bitmaps are deleted, since a later call may replace the
  // thread's last error.
  std::string failure = icon == nullptr ? last_error_text("CreateIconIndirect") : std::string();
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not the icon was made.
  DeleteObject(color);
  if (mask != nullptr) DeleteObject(mask);
  if (icon == nullptr) return fail(failure);
  return IconHandle(icon);
}

std::optional<RgbaImage> image_from_icon(HICON icon) {
  ICONINFO info{};
  // GetIconInfo creates new bitmaps that belong to the caller; from here on every path has to
  // reach the deletions at the end.
  if (icon == nullptr || !GetIconInfo(icon, &info)) return std::nullopt;
  BITMAP bitmap{};
  // A monochrome icon has no colour bitmap; it ends as nullopt.
  bool sized = info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0;
  std::optional<RgbaImage> image;
  if (sized && bitmap.bmWidth > 0 && bitmap.bmHeight > 0) {
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks for the rows from the top down, the order RgbaImage uses.
    request.bmiHeader.biHeight = -bitmap.bmHeight;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight * 4);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), bgra.data(),
                         &request, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial read is dropped, so a returned image is complete.
    if (rows == bitmap.bmHeight) {
      RgbaImage out{.rgba = std::vector<std::uint8_t>(bgra.size()),
                    .width = static_cast<std::uint32_t>(bitmap.bmWidth),
                    .height = static_cast<std::uint32_t>(bitmap.bmHeight)};
      for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
        const unsigned alpha = bgra[i + 3];
        // Icons hold premultiplied colour; the program's images are straight.
        auto straight = [alpha](unsigned value) {
          // Undoes the premultiplication: 100 at alpha 128 becomes 100 * 255 / 128 = 199, so an
          // original 200 can come back one lower. Alpha 0 would divide by zero, and a colour above
          // its alpha, such as 200 at 100, would give 510 without the limit of 255.
          return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min(255u, value * 255 / alpha));
        };
        out.rgba[i + 0] = straight(bgra[i + 2]);
        out.rgba[i + 1] = straight(bgra[i + 1]);
        out.rgba[i + 2] = straight(bgra[i + 0]);
        out.rgba[i + 3] = static_cast<std::uint8_t>(alpha);
      }
      image = std::move(out);
    }
  }
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return image;
}

Result<RgbaImage> decode_png(std::span<const unsigned char> png) {
  if (png.empty()) return fail("the PNG data is empty");
  // Declared before the interface pointers so that it is destroyed after them: they must be
  // released before CoUninitialize.
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  HRESULT result =
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
  if (FAILED(result)) return fail("the imaging component is missing: " + hresult_text(result));
  ComPtr<IWICStream> stream;
  result = factory->CreateStream(stream.out());
  // Each later step runs only while result is a success, so the first failure skips the rest and
  // is the one reported.
  if (SUCCEEDED(result)) {
    result =
        stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()));
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(result)) {
    result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.out());
  }
  if (SUCCEEDED(result)) result = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnLoad);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(result)) result = decoder->GetFrame(0, frame.out());
  ComPtr<IWICFormatConverter> converter;
  if (SUCCEEDED(result)) result = factory->CreateFormatConverter(converter.out());
  if (SUCCEEDED(result)) {
    result =
        converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                              nullptr, 0.0, WICBitmapPaletteTypeCustom);
  }
  UINT width = 0;
  UINT height = 0;
  if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
  if (FAILED(result)) return fail("the PNG data cannot be decoded: " + hresult_text(result));
  // The limit also keeps the byte counts within UINT: 16384 * 16384 * 4 is 2^30.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    return fail("the PNG image has an unusable size");
  }
  RgbaImage image{.rgba = std::vector<std::uint8_t>(std::size_t{width} * height * 4),
                  .width = width,
                  .height = height};
  result = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.rgba.size()),
                                 image.rgba.data());
  if (FAILED(result)) return fail("the PNG data cannot be decoded: " + hresult_text(result));
  return image;
}

}  // namespace pravela::shell::windows
