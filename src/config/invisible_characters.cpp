/*
 * Filters a text one code point at a time: each step decodes the front of what remains, tests the
 * decoded value and copies the original bytes if it is visible. Decoding never fails, because a
 * malformed sequence is consumed as a single byte, so arbitrary input is read to its end.
 */
#include "config/invisible_characters.hpp"

#include <cstddef>

namespace pravela::config {
namespace {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes of `text` it takes
};

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point at the start of `text`; an invalid sequence yields its first byte alone.
CodePoint next_code_point(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t value = lead;
  // Starts at C2 because C0 and C1 could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  }
  if (length == 1 || text.size() < length) return {lead, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!is_continuation(byte)) return {lead, 1};
    // Each continuation byte adds six bits: E2 80 8B goes 0x2, 0x80, 0x200B, a zero-width space.
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong and surrogate forms are not characters: read byte by byte.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Indexed by length: E0 80 80 decodes to 0, below the 0x800 a three-byte form must reach.
  if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return {lead, 1};
  }
  return {value, length};
}

bool is_invisible(char32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return true;
  if (c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x180E) {
    return true;
  }
  if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
      (c >= 0x205F && c <= 0x206F)) {
    return true;
  }
  return c == 0x3000 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0;
}

}  // namespace

std::string without_invisible_characters(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const CodePoint next = next_code_point(text);
    if (!is_invisible(next.value)) kept += text.substr(0, next.length);
    text.remove_prefix(next.length);
  }
  return kept;
}

}  // namespace pravela::config
