// The common absolute URL in one pass: "scheme://host[:port][/path][?query][#fragment]", or
// "scheme:opaque-path[?query][#fragment]" for a scheme that is not special, with nothing in it
// that makes the state machine do more than copy and encode: no credentials, no IPv6 host, no
// dot segment, no backslash, no tab or newline, nothing to trim, well-formed UTF-8, no space in
// an opaque path. For such input the basic URL parser lowercases the scheme, runs the host
// parser on the host, drops a default port and percent-encodes the rest; anything else goes
// back to it. The fuzzer compares the two on every input.
#include <array>
#include <charconv>
#include <cstring>

#include "internal.hpp"
#include "utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pravela::url {

namespace {

// What a byte means to the fast path, one table lookup per byte.
enum ByteClass : std::uint8_t {
  kHostEnd = 1,      // ends the host: / ? # \ :
  kHostRefused = 2,  // a host byte the fast path leaves to the state machine
  kPathEnd = 4,      // ends the path: ? #
  kPathRefused = 8,  // a backslash: a separator in special schemes, left to the state machine
  kSchemeByte = 16,  // may follow the scheme's first letter
  kHostUnsure = 32,  // a host byte that sends the host through the full host parser
};

constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '+' || c == '-' || c == '.') bits |= kSchemeByte;
    // "@" means credentials and "[" an IPv6 address: the state machine's. Non-ASCII
    // (IDNA), "%" (decoding) and the forbidden host code points go to the host parser.
    if (c == '@' || c == '[' || c == ']') bits |= kHostRefused;
    if (c <= 0x20 || c >= 0x7F) bits |= kHostUnsure;
    for (char special : std::string_view("%^|<>")) {
      if (c == static_cast<unsigned char>(special)) bits |= kHostUnsure;
    }
    if (c == '/' || c == '?' || c == '#' || c == '\\' || c == ':') bits |= kHostEnd;
    if (c == '?' || c == '#') bits |= kPathEnd;
    if (c == '\\') bits |= kPathRefused;
    table[c] = bits;
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kClasses = make_classes();

std::uint8_t class_of(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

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

 private:
  // Output is written into room for the worst case (every byte encoded), then copied out once
  // at its exact size. The room is kept for the next URL unless this one was unusually long.
  class Writer {
   public:
    explicit Writer(std::size_t input_size);
    char*& at() { return w_; }
    std::size_t offset() const { return static_cast<std::size_t>(w_ - begin_); }
    std::string_view written_since(std::size_t from) const {
      return {begin_ + from, offset() - from};
    }
    void rewind(std::size_t to) { w_ = begin_ + to; }
    void put(char c) { *w_++ = c; }
    void put(std::string_view text) {
      std::memcpy(w_, text.data(), text.size());
      w_ += text.size();
    }
    void reserve_more(std::size_t bytes);
    std::string text() const { return std::string(begin_, w_); }

   private:
    static constexpr std::size_t kKeptRoom = 1 << 16;
    std::string one_off_;
    std::string* buffer_;
    char* begin_;
    char* w_;
  };

  static bool host(const char*& p, const char* end, bool special, Writer& out, Url& url);
  static bool port(const char*& p, const char* end, Writer& out, Url& url);
  static bool path(const char*& p, const char* end, bool special, Writer& out, Url& url);
  static bool path_with_segments(const char*& p, const char* end, bool special, Writer& out,
                                 Url& url);
  static bool opaque_path(const char*& p, const char* end, Writer& out, Url& url);
  static void query_and_fragment(const char* p, const char* end, bool special, Writer& out,
                                 Url& url);
};

FastParser::Writer::Writer(std::size_t input_size) {
  thread_local std::string kept;
  const std::size_t room = 3 * input_size + 16;
  buffer_ = room <= kKeptRoom ? &kept : &one_off_;
  if (buffer_->size() < room) buffer_->resize(room);
  begin_ = w_ = buffer_->data();
}

void FastParser::Writer::reserve_more(std::size_t bytes) {
  const std::size_t used = offset();
  if (buffer_->size() >= used + bytes) return;
  buffer_->resize(used + bytes);
  begin_ = buffer_->data();
  w_ = begin_ + used;
}

// An ASCII domain is lowercased (its whole domain to ASCII) and an ASCII opaque host copied;
// anything else (IDNA, percent-decoding, IPv4, refusal) goes through the host parser.
bool FastParser::host(const char*& p, const char* end, bool special, Writer& out, Url& url) {
  const char* const start = p;
  const char* host_end = p;
  std::uint8_t classes = 0;
  while (host_end != end && (class_of(*host_end) & kHostEnd) == 0) {
    classes |= class_of(*host_end);
    ++host_end;
  }
  if (host_end == start || (classes & kHostRefused) != 0) return false;
  // A backslash ends the host only in a special scheme; elsewhere it is a forbidden host byte.
  if (host_end != end && *host_end == '\\' && !special) return false;
  url.has_host_ = true;
  url.host_begin_ = out.offset();
  url.host_kind_ = special ? HostKind::Domain : HostKind::Opaque;
  p = host_end;
  if ((classes & kHostUnsure) == 0) {
    if (!special) {
      out.put(std::string_view(start, host_end));
      url.host_end_ = out.offset();
      return true;
    }
    for (const char* c = start; c != host_end; ++c) out.put(detail::ascii_lower(*c));
    std::string_view last = out.written_since(url.host_begin_);
    if (last.back() == '.') last.remove_suffix(1);
    last = last.substr(last.rfind('.') + 1);  // npos + 1 == 0
    if (!last.empty() && !detail::is_ascii_digit(last.front())) {
      url.host_end_ = out.offset();
      return true;
    }
    out.rewind(url.host_begin_);  // it may end in a number: an IPv4 address or a refusal
  }
  auto parsed = detail::parse_host(std::string_view(start, host_end), !special);
  if (!parsed) return false;
  // IDNA can make a host longer than three bytes per input byte.
  out.reserve_more(parsed->serialized.size() + 3 * static_cast<std::size_t>(end - host_end) + 16);
  out.put(parsed->serialized);
  url.host_kind_ = parsed->kind;
  url.host_end_ = out.offset();
  return true;
}

bool FastParser::port(const char*& p, const char* end, Writer& out, Url& url) {
  if (p == end || *p != ':') return true;
  const char* digits = ++p;
  std::uint32_t value = 0;
  while (p != end && detail::is_ascii_digit(*p) && p - digits < 5) {
    value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    ++p;
  }
  if (p == digits || value > 65535 || (p != end && (class_of(*p) & kHostEnd) == 0) ||
      (p != end && (*p == ':' || (*p == '\\' && !detail::is_special(url.scheme_type_))))) {
    return false;
  }
  if (detail::default_port(url.scheme_type_) != value) {
    url.port_ = static_cast<std::uint16_t>(value);
    out.put(':');
    out.at() = std::to_chars(out.at(), out.at() + 5, value).ptr;
  }
  return true;
}

// The end of the path ("?", "#", a backslash or the end), or nullptr when a segment could be a
// dot segment (it starts with "." or "%", as "." ".." "%2e" and their mixes do).
const char* find_path_end(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 17) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('?')),
                                                    _mm_cmpeq_epi8(chunk, _mm_set1_epi8('#'))),
                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\')));
    const __m128i dot_starts =
        _mm_and_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('/')),
                      _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('.')),
                                   _mm_cmpeq_epi8(next, _mm_set1_epi8('%'))));
    const unsigned stop_mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    const unsigned dot_mask = static_cast<unsigned>(_mm_movemask_epi8(dot_starts));
    if (stop_mask != 0) {
      const unsigned index = static_cast<unsigned>(__builtin_ctz(stop_mask));
      return (dot_mask & ((1u << index) - 1)) != 0 ? nullptr : p + index;
    }
    if (dot_mask != 0) return nullptr;
    p += 16;
  }
#endif
  for (; p != end && (class_of(*p) & (kPathEnd | kPathRefused)) == 0; ++p) {
    if (*p == '/' && p + 1 != end && (p[1] == '.' || p[1] == '%')) return nullptr;
  }
  return p;
}

namespace {

bool is_single_dot(std::string_view segment) {
  return segment == "." || (segment.size() == 3 && segment[0] == '%' && segment[1] == '2' &&
                            (segment[2] | 0x20) == 'e');
}

bool is_double_dot(std::string_view segment) {
  if (segment.size() < 2) return false;
  const std::size_t first = segment[0] == '.' ? 1 : 3;
  return first < segment.size() && is_single_dot(segment.substr(0, first)) &&
         is_single_dot(segment.substr(first));
}

}  // namespace

// The path segment by segment, as the path state does it: dot segments resolved, backslashes
// as separators in special schemes.
bool FastParser::path_with_segments(const char*& p, const char* end, bool special, Writer& out,
                                    Url& url) {
  const auto is_separator = [special](char c) { return c == '/' || (special && c == '\\'); };
  while (true) {
    ++p;  // the separator
    const char* segment_end = p;
    while (segment_end != end && !is_separator(*segment_end) && *segment_end != '?' &&
           *segment_end != '#') {
      ++segment_end;
    }
    const std::string_view segment(p, static_cast<std::size_t>(segment_end - p));
    const bool more = segment_end != end && is_separator(*segment_end);
    if (is_double_dot(segment)) {
      const std::string_view path = out.written_since(url.path_begin_);
      if (!path.empty()) out.rewind(url.path_begin_ + path.rfind('/'));
      if (!more) out.put('/');
    } else if (is_single_dot(segment)) {
      if (!more) out.put('/');
    } else {
      out.put('/');
      out.at() = detail::percent_encode_to(out.at(), segment, detail::kPath);
    }
    p = segment_end;
    if (!more) return true;
  }
}

bool FastParser::path(const char*& p, const char* end, bool special, Writer& out, Url& url) {
  url.path_begin_ = out.offset();
  const char* const path_end = find_path_end(p, end);
  if (path_end == nullptr || (path_end != end && *path_end == '\\')) {
    // Dot segments or backslashes; a path starts with a separator here (the host ended at one).
    if (!path_with_segments(p, end, special, out, url)) return false;
  } else {
    if (p == path_end) {
      if (special) out.put('/');
    } else {
      out.at() = detail::percent_encode_to(out.at(), std::string_view(p, path_end), detail::kPath);
    }
    p = path_end;
  }
  url.path_end_ = out.offset();
  return true;
}

// A space in an opaque path is written as "%20" or as itself depending on what follows it;
// the state machine decides that.
bool FastParser::opaque_path(const char*& p, const char* end, Writer& out, Url& url) {
  const char* path_end = p;
  while (path_end != end && *path_end != '?' && *path_end != '#') {
    if (*path_end == ' ') return false;
    ++path_end;
  }
  url.opaque_path_ = true;
  url.path_begin_ = out.offset();
  out.at() = detail::percent_encode_to(out.at(), std::string_view(p, path_end), detail::kC0Control);
  url.path_end_ = out.offset();
  p = path_end;
  return true;
}

void FastParser::query_and_fragment(const char* p, const char* end, bool special, Writer& out,
                                    Url& url) {
  if (p != end && *p == '?') {
    ++p;
    const void* hash = std::memchr(p, '#', static_cast<std::size_t>(end - p));
    const char* query_end = hash != nullptr ? static_cast<const char*>(hash) : end;
    out.put('?');
    out.at() = detail::percent_encode_to(out.at(), std::string_view(p, query_end),
                                         special ? detail::kSpecialQuery : detail::kQuery);
    url.has_query_ = true;
    p = query_end;
  }
  url.query_end_ = out.offset();
  if (p != end) {  // '#'
    out.put('#');
    out.at() = detail::percent_encode_to(out.at(), std::string_view(p + 1, end), detail::kFragment);
    url.has_fragment_ = true;
  }
}

bool FastParser::parse(std::string_view input, Url& url) {
  if (needs_preparation(input)) return false;
  const char* p = input.data();
  const char* const end = p + input.size();
  Writer out(input.size());

  if (!detail::is_ascii_alpha(*p)) return false;
  const char* scheme_end = p + 1;
  while (scheme_end != end && (class_of(*scheme_end) & kSchemeByte) != 0) ++scheme_end;
  if (scheme_end == end || *scheme_end != ':') return false;
  for (; p != scheme_end; ++p) out.put(detail::ascii_lower(*p));
  url.scheme_end_ = out.offset();
  url.scheme_type_ = detail::scheme_type(out.written_since(0));
  // file: URLs have their own host and drive-letter rules.
  if (url.scheme_type_ == detail::SchemeType::File) return false;
  const bool special = detail::is_special(url.scheme_type_);
  out.put(*p++);  // ':'

  if (p == end || *p != '/') {  // "scheme:opaque path"
    if (special) return false;
    url.username_begin_ = url.username_end_ = url.host_begin_ = url.host_end_ = out.offset();
    if (!opaque_path(p, end, out, url)) return false;
  } else {  // "scheme://host"
    if (end - p < 2 || p[1] != '/') return false;
    out.put("//");
    p += 2;
    url.username_begin_ = url.username_end_ = out.offset();
    if (!host(p, end, special, out, url) || !port(p, end, out, url) ||
        !path(p, end, special, out, url)) {
      return false;
    }
  }
  query_and_fragment(p, end, special, out, url);
  url.href_ = out.text();
  return true;
}

bool try_fast_parse(std::string_view input, Url& url) {
  if (FastParser::parse(input, url)) return true;
  url = Url{};
  return false;
}

}  // namespace pravela::url
