// The percent-encode sets and the small classification helpers the parser leans on.
#include "internal.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pravela::url::detail {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(c | 0x20);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

namespace {

#if defined(__SSE2__)
// Sixteen bytes at a time: a byte is encoded when it is at or below the space, at or above
// 0x7F, or one of the set's printable Members. (Signed compares: bytes from 0x80 on are
// negative, so they fall under "at or below the space".)
template <char... Members>
const char* find_wide(const char* p, const char* end) {
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_cmplt_epi8(chunk, _mm_set1_epi8(0x21)),
                                _mm_cmpgt_epi8(chunk, _mm_set1_epi8(0x7E)));
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Members)))), ...);
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
  return p;
}

// The sets that keep the space (the C0 control set) or encode much (userinfo and wider) go
// bytewise.
const char* find_first_to_encode_wide(const char* p, const char* end, EncodeSet set) {
  switch (set) {
    case kFragment:
      return find_wide<'"', '<', '>', '`'>(p, end);
    case kQuery:
      return find_wide<'"', '#', '<', '>'>(p, end);
    case kSpecialQuery:
      return find_wide<'"', '#', '<', '>', '\''>(p, end);
    case kPath:
      return find_wide<'"', '#', '<', '>', '?', '^', '`', '{', '}'>(p, end);
    default:
      return p;
  }
}
#endif

// The first byte from p on that set encodes, or end.
const char* find_first_to_encode(const char* p, const char* end, EncodeSet set) {
#if defined(__SSE2__)
  p = find_first_to_encode_wide(p, end, set);
#endif
  while (p != end && !in_encode_set(static_cast<unsigned char>(*p), set)) ++p;
  return p;
}

}  // namespace

char* percent_encode_to(char* out, std::string_view input, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char* p = input.data();
  const char* const end = p + input.size();
  while (true) {
    const char* const run_end = find_first_to_encode(p, end, set);
    std::memcpy(out, p, static_cast<std::size_t>(run_end - p));
    out += run_end - p;
    if (run_end == end) return out;
    // Encoded bytes come in groups (a UTF-8 sequence is two to four of them).
    p = run_end;
    do {
      const auto byte = static_cast<unsigned char>(*p++);
      out[0] = '%';
      out[1] = kHex[byte >> 4];
      out[2] = kHex[byte & 0xF];
      out += 3;
    } while (p != end && in_encode_set(static_cast<unsigned char>(*p), set));
  }
}

// Runs of bytes that stay as they are are copied whole; most URLs are all such bytes.
void percent_encode(std::string_view input, EncodeSet set, std::string& out) {
  const char* p = input.data();
  const char* const end = p + input.size();
  out.reserve(out.size() + input.size());
  while (true) {
    const char* const run_end = find_first_to_encode(p, end, set);
    out.append(p, static_cast<std::size_t>(run_end - p));
    if (run_end == end) return;
    percent_encode_byte(static_cast<unsigned char>(*run_end), set, out);
    p = run_end + 1;
  }
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size()) {
      const int high = hex_value(input[i + 1]);
      const int low = hex_value(input[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(input[i]);
  }
  return out;
}

SchemeType scheme_type(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      if (scheme == "ws") return SchemeType::Ws;
      break;
    case 3:
      if (scheme == "wss") return SchemeType::Wss;
      if (scheme == "ftp") return SchemeType::Ftp;
      break;
    case 4:
      if (scheme == "http") return SchemeType::Http;
      if (scheme == "file") return SchemeType::File;
      break;
    case 5:
      if (scheme == "https") return SchemeType::Https;
      break;
    default:
      break;
  }
  return SchemeType::NotSpecial;
}

// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(SchemeType type) {
  switch (type) {
    case SchemeType::Http:
    case SchemeType::Ws:
      return 80;
    case SchemeType::Https:
    case SchemeType::Wss:
      return 443;
    case SchemeType::Ftp:
      return 21;
    case SchemeType::File:
    case SchemeType::NotSpecial:
      break;
  }
  return std::nullopt;
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

}  // namespace pravela::url::detail
