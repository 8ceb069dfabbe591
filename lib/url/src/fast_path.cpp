// The common absolute URL in one pass: "scheme://host[:port][/path][?query][#fragment]" with
// nothing in it that makes the state machine do more than copy and encode: no credentials,
// no IPv4 or IPv6 host, no host outside printable ASCII, no dot segment, no backslash, no tab
// or newline, nothing to trim, well-formed UTF-8. For such input the basic URL parser only
// lowercases the scheme and the host, drops a default port and percent-encodes path, query
// and fragment; anything else goes back to it. The fuzzer compares the two on every input.
#include <array>
#include <charconv>

#include "internal.hpp"
#include "utf8.hpp"

namespace pravela::url {

namespace {

// What a byte means to the fast path, one table lookup per byte.
enum ByteClass : std::uint8_t {
  kHostEnd = 1,        // ends the host: / ? # \ :
  kHostRefused = 2,    // a host byte the fast path leaves to the state machine
  kPathEnd = 4,        // ends the path: ? #
  kPathRefused = 8,    // a backslash: a separator in special schemes, left to the state machine
  kSchemeByte = 16,    // may follow the scheme's first letter
};

constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '+' || c == '-' || c == '.') bits |= kSchemeByte;
    if (c <= 0x20 || c >= 0x7F) bits |= kHostRefused;
    for (char special : std::string_view("%@[]^|<>")) {
      if (c == static_cast<unsigned char>(special)) bits |= kHostRefused;
    }
    if (c == '/' || c == '?' || c == '#' || c == '\\' || c == ':') bits |= kHostEnd;
    if (c == '?' || c == '#') bits |= kPathEnd;
    if (c == '\\') bits |= kPathRefused;
    table[c] = bits;
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kClasses = make_classes();

std::uint8_t class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// Input the state machine would change before parsing: surrounding C0 controls or spaces,
// tabs and newlines, ill-formed UTF-8.
bool needs_preparation(std::string_view input) {
  if (input.empty() || static_cast<unsigned char>(input.front()) <= 0x20 ||
      static_cast<unsigned char>(input.back()) <= 0x20) {
    return true;
  }
  return detail::needs_cleaning(input);
}

}  // namespace

class FastParser {
 public:
  static bool parse(std::string_view input, Url& url);
};

bool FastParser::parse(std::string_view input, Url& url) {
  if (needs_preparation(input)) return false;
  const char* p = input.data();
  const char* const end = p + input.size();
  // Written into room for the worst case (every byte encoded), then copied out once at its
  // exact size.
  thread_local std::string buffer;
  if (buffer.size() < 3 * input.size() + 16) buffer.resize(3 * input.size() + 16);
  char* const begin = buffer.data();
  char* w = begin;
  const auto offset = [&w, begin] { return static_cast<std::size_t>(w - begin); };

  // Scheme, then "://".
  if (!detail::is_ascii_alpha(*p)) return false;
  const char* scheme_end = p + 1;
  while (scheme_end != end && (class_of(*scheme_end) & kSchemeByte) != 0) ++scheme_end;
  if (end - scheme_end < 3 || scheme_end[0] != ':' || scheme_end[1] != '/' ||
      scheme_end[2] != '/') {
    return false;
  }
  for (; p != scheme_end; ++p) *w++ = detail::ascii_lower(*p);
  url.scheme_end_ = offset();
  url.scheme_type_ = detail::scheme_type(std::string_view(begin, offset()));
  // file: URLs have their own host and drive-letter rules.
  if (url.scheme_type_ == detail::SchemeType::File) return false;
  const bool special = detail::is_special(url.scheme_type_);
  for (int i = 0; i < 3; ++i) *w++ = *p++;  // "://"

  // Host: lowercased for special schemes (an ASCII domain's whole domain to ASCII), kept as
  // written otherwise (an opaque host without anything to encode).
  url.username_begin_ = url.username_end_ = url.host_begin_ = offset();
  const char* host_end = p;
  std::uint8_t host_classes = 0;
  while (host_end != end && (class_of(*host_end) & kHostEnd) == 0) {
    host_classes |= class_of(*host_end);
    ++host_end;
  }
  if (host_end == p || (host_classes & kHostRefused) != 0) return false;
  if (host_end != end && *host_end == '\\') return false;
  if (special) {
    for (; p != host_end; ++p) *w++ = detail::ascii_lower(*p);
    std::string_view last(begin + url.host_begin_, offset() - url.host_begin_);
    if (last.back() == '.') last.remove_suffix(1);
    last = last.substr(last.rfind('.') + 1);  // npos + 1 == 0
    if (last.empty() || detail::is_ascii_digit(last.front())) return false;  // maybe IPv4
  } else {
    for (; p != host_end; ++p) *w++ = *p;
  }
  url.host_end_ = offset();
  url.has_host_ = true;
  url.host_kind_ = special ? HostKind::Domain : HostKind::Opaque;

  // Port.
  if (p != end && *p == ':') {
    const char* digits = ++p;
    std::uint32_t port = 0;
    while (p != end && detail::is_ascii_digit(*p) && p - digits < 5) {
      port = port * 10 + static_cast<std::uint32_t>(*p - '0');
      ++p;
    }
    if (p == digits || port > 65535 || (p != end && (class_of(*p) & kHostEnd) == 0) ||
        (p != end && (*p == ':' || *p == '\\'))) {
      return false;
    }
    if (detail::default_port(url.scheme_type_) != port) {
      url.port_ = static_cast<std::uint16_t>(port);
      *w++ = ':';
      w = std::to_chars(w, w + 5, port).ptr;
    }
  }

  // Path: no segment that could be a dot segment ("." or "%2e" forms), no backslash.
  const char* path_end = p;
  while (path_end != end && (class_of(*path_end) & (kPathEnd | kPathRefused)) == 0) {
    if (*path_end == '/' && path_end + 1 != end && (path_end[1] == '.' || path_end[1] == '%')) {
      return false;
    }
    ++path_end;
  }
  if (path_end != end && *path_end == '\\') return false;
  url.path_begin_ = offset();
  if (p == path_end) {
    if (special) *w++ = '/';
  } else {
    w = detail::percent_encode_to(w, std::string_view(p, path_end), detail::kPath);
  }
  url.path_end_ = offset();
  p = path_end;

  if (p != end && *p == '?') {
    const char* query_end = ++p;
    while (query_end != end && *query_end != '#') ++query_end;
    *w++ = '?';
    w = detail::percent_encode_to(w, std::string_view(p, query_end),
                                  special ? detail::kSpecialQuery : detail::kQuery);
    url.has_query_ = true;
    p = query_end;
  }
  url.query_end_ = offset();
  if (p != end) {  // '#'
    *w++ = '#';
    w = detail::percent_encode_to(w, std::string_view(p + 1, end), detail::kFragment);
    url.has_fragment_ = true;
  }
  url.href_.assign(begin, offset());
  return true;
}

bool try_fast_parse(std::string_view input, Url& url) {
  if (FastParser::parse(input, url)) return true;
  url = Url{};
  return false;
}

}  // namespace pravela::url
