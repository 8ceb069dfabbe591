#include "utf8.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pravela::url::detail {
namespace {

bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the start of text, or 0 when there is none.
std::size_t valid_sequence_length(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(byte(i))) return 0;
  }
  return length;
}

}  // namespace

std::string_view trim_c0_control_or_space(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  return input;
}

bool needs_cleaning(std::string_view input) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  while (i < input.size()) {
    // Many bytes at a time while none is at or above 0x80 or below 0x0E (tab, newline, CR).
#if defined(__SSE2__)
    while (i + 16 <= input.size()) {
      // Signed compare: bytes from 0x80 on are negative, so below 0x0E too.
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input.data() + i));
      if (_mm_movemask_epi8(_mm_cmplt_epi8(chunk, _mm_set1_epi8(0x0E))) != 0) break;
      i += 16;
    }
#endif
    while (i + 8 <= input.size()) {
      std::uint64_t word;
      std::memcpy(&word, input.data() + i, 8);
      if (((word | ((word - kOnes * 0x0E) & ~word)) & kHighs) != 0) break;
      i += 8;
    }
    if (i == input.size()) break;
    const char c = input[i];
    if (c == '\t' || c == '\n' || c == '\r') return true;
    if (static_cast<unsigned char>(c) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = valid_sequence_length(input.substr(i));
    if (length == 0) return true;
    i += length;
  }
  return false;
}

std::string clean_input(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  std::size_t i = 0;
  while (i < input.size()) {
    const char c = input[i];
    if (c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    const std::size_t length = valid_sequence_length(input.substr(i));
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(input.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace pravela::url::detail
