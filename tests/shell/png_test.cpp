// The fake's PNG reader: images written here with every row filter, and one of the program's
// own icons checked against another decoder's pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "pravela/shell/fake/fake_shell.hpp"

namespace pravela::shell::fake {
namespace {

void put_u32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xff);
}

void put_chunk(std::vector<unsigned char>& out, const char* type,
               const std::vector<unsigned char>& body) {
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  std::vector<unsigned char> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_u32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

int predict(int filter, int left, int up, int corner) {
  switch (filter) {
    case 1:
      return left;
    case 2:
      return up;
    case 3:
      return (left + up) / 2;
    case 4: {
      int p = left + up - corner;
      int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
      return pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
    }
    default:
      return 0;
  }
}

// Writes the pixels (channels bytes each) with the given filter on row y = filter_of(y).
std::vector<unsigned char> encode(const std::vector<unsigned char>& pixels, std::uint32_t width,
                                  std::uint32_t height, int channels, int colour_type) {
  std::size_t stride = std::size_t{width} * channels;
  std::vector<unsigned char> filtered;
  for (std::uint32_t y = 0; y < height; ++y) {
    int filter = static_cast<int>(y % 5);
    filtered.push_back(static_cast<unsigned char>(filter));
    for (std::size_t x = 0; x < stride; ++x) {
      auto at = [&](std::size_t row, std::size_t column) -> int {
        return pixels[row * stride + column];
      };
      int left = x >= static_cast<std::size_t>(channels) ? at(y, x - channels) : 0;
      int up = y > 0 ? at(y - 1, x) : 0;
      int corner = y > 0 && x >= static_cast<std::size_t>(channels) ? at(y - 1, x - channels) : 0;
      filtered.push_back(static_cast<unsigned char>(at(y, x) - predict(filter, left, up, corner)));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<unsigned char> compressed(size);
  EXPECT_EQ(compress(compressed.data(), &size, filtered.data(), filtered.size()), Z_OK);
  compressed.resize(size);

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> header;
  put_u32(header, width);
  put_u32(header, height);
  header.insert(header.end(), {8, static_cast<unsigned char>(colour_type), 0, 0, 0});
  put_chunk(png, "IHDR", header);
  // Split the data over two chunks, as encoders may.
  std::size_t half = compressed.size() / 2;
  put_chunk(png, "IDAT", {compressed.begin(), compressed.begin() + static_cast<long>(half)});
  put_chunk(png, "IDAT", {compressed.begin() + static_cast<long>(half), compressed.end()});
  put_chunk(png, "IEND", {});
  return png;
}

TEST(FakePng, DecodesEveryRowFilterForEachColourType) {
  constexpr std::uint32_t kWidth = 7, kHeight = 10;  // every filter twice
  struct Form {
    int colour_type;
    int channels;
  };
  for (Form form : {Form{6, 4}, Form{2, 3}, Form{4, 2}, Form{0, 1}}) {
    std::vector<unsigned char> pixels;
    for (std::uint32_t i = 0; i < kWidth * kHeight * form.channels; ++i) {
      pixels.push_back(static_cast<unsigned char>((i * 37 + i / 5 * 101) % 256));
    }
    FakeApp app;
    auto image = app.decode_png(encode(pixels, kWidth, kHeight, form.channels, form.colour_type));
    ASSERT_TRUE(image) << form.colour_type << ": " << image.error().text;
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    ASSERT_EQ(image->rgba.size(), std::size_t{kWidth} * kHeight * 4);
    for (std::size_t p = 0; p < std::size_t{kWidth} * kHeight; ++p) {
      const unsigned char* in = &pixels[p * form.channels];
      bool grey = form.channels <= 2;
      std::uint8_t expected[4] = {in[0], grey ? in[0] : in[1], grey ? in[0] : in[2],
                                  form.channels == 4   ? in[3]
                                  : form.channels == 2 ? in[1]
                                                       : std::uint8_t{255}};
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(image->rgba[p * 4 + c], expected[c])
            << "colour type " << form.colour_type << " pixel " << p << " channel " << c;
      }
    }
  }
}

TEST(FakePng, MatchesAnotherDecoderOnTheTrayImage) {
  std::ifstream file(PRAVELA_SOURCE_DIR "/icons/tray.png", std::ios::binary);
  std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)), {});
  ASSERT_FALSE(png.empty());
  FakeApp app;
  auto image = app.decode_png(png);
  ASSERT_TRUE(image) << image.error().text;
  EXPECT_EQ(image->width, 44U);
  EXPECT_EQ(image->height, 44U);
  // FNV-1a of the RGBA bytes as GdkPixbuf decodes the same file.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::uint8_t byte : image->rgba) hash = (hash ^ byte) * 0x100000001b3ULL;
  EXPECT_EQ(hash, 0xf6f6b2e08be8c5cdULL);
}

TEST(FakePng, RefusesWhatItCannotRead) {
  std::vector<unsigned char> pixels(4 * 4 * 4, 0x80);
  std::vector<unsigned char> good = encode(pixels, 4, 4, 4, 6);
  std::vector<unsigned char> truncated(good.begin(), good.end() - 20);
  std::vector<unsigned char> palette = good;
  palette[8 + 8 + 9] = 3;  // colour type in IHDR
  std::vector<unsigned char> corrupt = good;
  corrupt[8 + 25 + 8 + 2] ^= 0xff;  // inside the first IDAT's compressed data
  const std::vector<std::vector<unsigned char>> bad = {
      {}, {'P', 'N', 'G'}, truncated, palette, corrupt};
  FakeApp app;
  for (const auto& png : bad) {
    auto image = app.decode_png(png);
    EXPECT_FALSE(image) << png.size();
  }
}

}  // namespace
}  // namespace pravela::shell::fake
