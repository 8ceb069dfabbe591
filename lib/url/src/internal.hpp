// Pieces shared by the parser, the setters and the host code. Not installed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/url/url.hpp"

namespace pravela::url {

// https://url.spec.whatwg.org/#scheme-start-state and the states after it.
enum class State : std::uint8_t {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

namespace detail {

// A URL as separate components: what the parser works on. Url keeps the serialization with
// offsets instead; UrlCodec converts between the two. Strings keep their capacity through
// clear(), so a record reused for many parses stops allocating.
struct UrlRecord {
  std::string scheme;
  SchemeType scheme_type = SchemeType::NotSpecial;
  std::string username;
  std::string password;
  bool has_host = false;
  HostKind host_kind = HostKind::Empty;
  std::string host;  // serialized: IPv6 in brackets
  std::optional<std::uint16_t> port;
  std::string path;  // "/a/b" ("" for no segments), or the opaque path
  bool opaque_path = false;
  bool has_query = false;
  std::string query;
  bool has_fragment = false;
  std::string fragment;

  void clear();
  bool has_credentials() const { return !username.empty() || !password.empty(); }
  void set_empty_host() {
    has_host = true;
    host_kind = HostKind::Empty;
    host.clear();
  }
  void copy_host(const UrlRecord& other) {
    has_host = other.has_host;
    host_kind = other.host_kind;
    host = other.host;
  }
  void start_query() {
    has_query = true;
    query.clear();
  }
  void drop_query() {
    has_query = false;
    query.clear();
  }
  void start_fragment() {
    has_fragment = true;
    fragment.clear();
  }
};

class UrlCodec {
 public:
  // https://url.spec.whatwg.org/#concept-url-serializer, remembering where each part went.
  static Url make(const UrlRecord& record);
  static void read(const Url& url, UrlRecord& record);
};

}  // namespace detail

// Runs the basic URL parser on url. Without a state override url must be cleared and the
// input is trimmed first; with one, url is changed in place as the URL API's setters need.
// False is the Standard's "failure" (a setter may still have changed part of url, as there).
bool run_basic_parser(std::string_view input, const detail::UrlRecord* base, detail::UrlRecord& url,
                      std::optional<State> state_override);

// The common absolute URL without the state machine; false (and url reset) when the input
// needs it. The result is always the one run_basic_parser would give.
bool try_fast_parse(std::string_view input, Url& url);

namespace detail {

// https://url.spec.whatwg.org/#percent-encoded-bytes — one bit per set.
enum EncodeSet : std::uint8_t {
  kC0Control = 1,
  kFragment = 2,
  kQuery = 4,
  kSpecialQuery = 8,
  kPath = 16,
  kUserinfo = 32,
  kComponent = 64,
  kFormUrlencoded = 128,
};

// One bit per set for each byte below 0x80; every byte from 0x7F up is in all of them.
constexpr std::array<std::uint8_t, 128> make_encode_sets() {
  std::array<std::uint8_t, 128> table{};
  auto add = [&table](std::string_view chars, std::uint8_t bits) {
    for (char c : chars) table[static_cast<unsigned char>(c)] |= bits;
  };
  for (int c = 0; c < 0x20; ++c) table[c] = 0xFF;
  table[0x7F] = 0xFF;
  // https://url.spec.whatwg.org/#fragment-percent-encode-set
  add(" \"<>`", kFragment);
  // https://url.spec.whatwg.org/#query-percent-encode-set and the sets that grow from it.
  add(" \"#<>", kQuery | kSpecialQuery | kPath | kUserinfo | kComponent | kFormUrlencoded);
  add("'", kSpecialQuery);
  add("?^`{}", kPath | kUserinfo | kComponent | kFormUrlencoded);
  add("/:;=@[\\]|", kUserinfo | kComponent | kFormUrlencoded);
  add("$%&+,", kComponent | kFormUrlencoded);
  add("!'()~", kFormUrlencoded);
  return table;
}
inline constexpr std::array<std::uint8_t, 128> kEncodeSets = make_encode_sets();

inline bool in_encode_set(unsigned char byte, EncodeSet set) {
  return byte >= 0x80 || (kEncodeSets[byte] & set) != 0;
}

inline void percent_encode_byte(unsigned char byte, EncodeSet set, std::string& out) {
  if (!in_encode_set(byte, set)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
  out.append(encoded, 3);
}

void percent_encode(std::string_view input, EncodeSet set, std::string& out);
// The same into a buffer with room for three bytes per input byte; returns the new end.
char* percent_encode_to(char* out, std::string_view input, EncodeSet set);
std::string percent_decode(std::string_view input);

inline bool is_ascii_alpha(int c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
inline bool is_ascii_hex(int c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

SchemeType scheme_type(std::string_view scheme);
inline bool is_special(SchemeType type) {
  return type != SchemeType::NotSpecial;
}
std::optional<std::uint16_t> default_port(SchemeType type);

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view text);
bool is_normalized_windows_drive_letter(std::string_view text);
bool starts_with_windows_drive_letter(std::string_view text);

struct ParsedHost {
  HostKind kind;
  std::string serialized;
};

// https://url.spec.whatwg.org/#concept-host-parser
std::optional<ParsedHost> parse_host(std::string_view input, bool is_opaque);

// True when text holds a code point that a domain may not hold after domain to ASCII.
bool has_forbidden_domain_code_point(std::string_view text);

}  // namespace detail
}  // namespace pravela::url
