// Hosts: domains (through domain to ASCII), IPv4 in every number form, IPv6, opaque hosts.
#include <array>
#include <cstdint>

#include "internal.hpp"

namespace pravela::url::detail {
namespace {

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_byte(unsigned char c) {
  // '%' is absent on purpose: an opaque host may carry percent escapes, so parse_opaque_host lets
  // them through.
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_byte(unsigned char c) {
  // Domains are stricter than opaque hosts: they also refuse every control byte and '%', which by
  // this point should have been decoded. Bytes from 0x80 up pass.
  return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// https://url.spec.whatwg.org/#ipv4-number-parser — nullopt is failure. Values above 2^32
// saturate: the caller only needs to know that they are too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // An empty part is a failure, which is how parse_ipv4 comes to refuse "1..2".
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // Reached for a bare "0x", which counts as zero. A lone "0" never gets here, because both
  // prefixes need at least two characters.
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : input) {
    unsigned digit;
    if (is_ascii_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && is_ascii_hex(c)) {
      digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    // Catches 8 and 9 after a leading zero: "010" is 8, but "09" fails.
    if (digit >= radix) return std::nullopt;
    value = value * radix + digit;
    // Clamping on each step keeps value * radix + digit below 2^38, so a very long digit string
    // cannot wrap round to a small number that looks valid. The cap is still above parse_ipv4's
    // largest limit, 2^32.
    if (value > (std::uint64_t{1} << 33)) value = std::uint64_t{1} << 33;
  }
  return value;
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
  if (!input.empty() && input.back() == '.') {
    input.remove_suffix(1);
    // A lone "." splits into two empty parts; the Standard keeps one, which is empty.
  }
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  // Digits alone are enough, even where the number itself is malformed: "a.09" returns true here,
  // and parse_ipv4 then fails the whole host instead of letting it pass as a domain.
  if (all_digits) return true;
  return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  while (true) {
    const std::size_t dot = input.find('.');
    const std::string_view part = input.substr(0, dot);
    // Tested before the store, so a fifth part fails rather than writing past the array.
    if (count == 4) return std::nullopt;
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    input.remove_prefix(dot + 1);
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part fills all the bytes the earlier ones leave over, so its limit is 256^(5 -
  // count): 2^32 for one part, 256 for four. "1.2.3" has limit 65536 and gives 3 + (1 << 24) + (2
  // << 16), which is 1.2.0.3. count is at least 1 here, since the loop stores a number or fails.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return std::nullopt;
  std::uint64_t address = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

using Ipv6 = std::array<std::uint16_t, 8>;

// The IPv4 tail of an IPv6 address ("::ffff:1.2.3.4"), written into address from piece on.
bool parse_ipv6_ipv4_tail(std::string_view input, std::size_t& pointer, Ipv6& address,
                          std::size_t& piece) {
  // The tail takes two 16-bit pieces, so it can start at piece 6 at the latest.
  if (piece > 6) return false;
  int numbers_seen = 0;
  while (pointer < input.size()) {
    if (numbers_seen > 0) {
      if (input[pointer] == '.' && numbers_seen < 4) {
        ++pointer;
      } else {
        return false;
      }
    }
    if (pointer >= input.size() || !is_ascii_digit(input[pointer])) return false;
    // -1 means no digit read yet, which tells a first 0 from a leading zero: "0" is accepted, "01"
    // is not.
    int value = -1;
    while (pointer < input.size() && is_ascii_digit(input[pointer])) {
      const int digit = input[pointer] - '0';
      if (value == -1) {
        value = digit;
      } else if (value == 0) {
        return false;
      } else {
        value = value * 10 + digit;
      }
      if (value > 255) return false;
      ++pointer;
    }
    // Two numbers share a piece, the first ending up in the high byte: 1 then 2 gives 1 * 0x100 +
    // 2 = 0x0102. This relies on the piece being zero beforehand.
    address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + value);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece;
  }
  return numbers_seen == 4;
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<Ipv6> parse_ipv6(std::string_view input) {
  Ipv6 address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto at = [&input](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  const auto end = input.size();
  if (at(0) == ':') {
    if (at(1) != ':' || input.size() < 2) return std::nullopt;
    pointer = 2;
    // compress holds the index of the piece after the "::". Piece 0 is skipped and stays zero, as
    // "::" stands for at least one zero piece.
    compress = ++piece;
  }
  while (pointer < end) {
    if (piece == 8) return std::nullopt;
    if (input[pointer] == ':') {
      // A second "::" would make the number of zeros ambiguous.
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && pointer < end && is_ascii_hex(input[pointer])) {
      const char c = input[pointer];
      value =
          value * 16 + static_cast<unsigned>(is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
      ++pointer;
      ++length;
    }
    if (pointer < end && input[pointer] == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex were really the first decimal number, so step back and let the
      // tail parser read them again.
      pointer -= length;
      if (!parse_ipv6_ipv4_tail(input, pointer, address, piece)) return std::nullopt;
      break;
    }
    if (pointer < end && input[pointer] == ':') {
      ++pointer;
      // A single trailing colon, as in "1:", is refused. A trailing "::" passes, because its
      // second colon is consumed at the top of the loop.
      if (pointer >= end) return std::nullopt;
    } else if (pointer < end) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Pieces read after the "::" sit directly behind it and must move to the end, last one first.
    // For "1::2", compress is 2 and piece is 3, so one swap exchanges address[2] with address[7],
    // leaving zeros between.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer (brackets included, as hosts carry them)
std::string serialize_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces becomes "::".
  std::size_t best_start = 8, best_length = 1;
  // best_start 8 matches no piece, so without a run of two nothing is shortened. The strict
  // comparison below keeps the earlier of two equal runs.
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (i == best_start) {
      // Past the first piece, the piece before has already written its own colon, so one more
      // completes the "::".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (address[i] >> shift) & 0xF;
      // Leading zeros are dropped, but the last digit is always written: 0x0db8 gives "db8" and 0
      // gives "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::optional<ParsedHost> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  ParsedHost host{HostKind::Opaque, {}};
  // Escapes control bytes, 0x7F and non-ASCII bytes; case and existing '%' sequences stay as they
  // are.
  percent_encode(input, kC0Control, host.serialized);
  if (host.serialized.empty()) host.kind = HostKind::Empty;
  return host;
}

}  // namespace

// Lives outside the unnamed namespace because domain_to_ascii also calls it, on its finished
// result.
bool has_forbidden_domain_code_point(std::string_view text) {
  for (char c : text) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

namespace {

// Lowercases a plain ASCII domain into out in one pass, which is what domain to ASCII comes to
// for one. Slow when the domain needs the full road: a non-ASCII byte or a percent sign (to
// decode first).
enum class FastDomain { Done, Slow, Forbidden };
FastDomain fast_ascii_domain(std::string_view input, std::string& out) {
  // A forbidden ASCII byte decides only once the whole input is known to be ASCII: "<" with a
  // combining U+0338 after it normalizes to U+226E.
  out.resize(input.size());
  // An empty domain is refused, matching domain_to_ascii. On Slow, out is left partly written and
  // the caller must replace it.
  bool forbidden = input.empty();
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c >= 0x80 || c == '%') return FastDomain::Slow;
    forbidden = forbidden || is_forbidden_domain_byte(c);
    out[i] = ascii_lower(static_cast<char>(c));
  }
  return forbidden ? FastDomain::Forbidden : FastDomain::Done;
}

// Only a last label that starts with a digit can make a domain end in a number.
bool may_end_in_a_number(std::string_view domain) {
  if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  // Decimal, octal and "0x" forms all begin with a digit, so this cheap test can skip the full
  // check without missing an address.
  return !last.empty() && is_ascii_digit(last.front());
}

}  // namespace

// Brackets are examined before is_opaque, so IPv6 works for both kinds of host. IPv4 detection
// runs on the ASCII form, after decoding and mapping, and never for opaque hosts.
std::optional<ParsedHost> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return ParsedHost{HostKind::Ipv6, serialize_ipv6(*address)};
  }
  if (is_opaque) return parse_opaque_host(input);
  // Constructed holding an empty string, so that fast_ascii_domain has something to write into.
  std::optional<std::string> ascii(std::in_place);
  switch (fast_ascii_domain(input, *ascii)) {
    case FastDomain::Done:
      break;
    case FastDomain::Forbidden:
      return std::nullopt;
    case FastDomain::Slow: {
      const bool has_percent = input.find('%') != std::string_view::npos;
      ascii = has_percent ? domain_to_ascii(percent_decode(input)) : domain_to_ascii(input);
      if (!ascii) return std::nullopt;
      break;
    }
  }
  if (may_end_in_a_number(*ascii) && ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    // No falling back to a domain: "foo.1" and "1.2.3.4.5" end in a number but are not addresses,
    // so they fail.
    if (!address) return std::nullopt;
    return ParsedHost{HostKind::Ipv4, serialize_ipv4(*address)};
  }
  return ParsedHost{HostKind::Domain, std::move(*ascii)};
}

}  // namespace pravela::url::detail
