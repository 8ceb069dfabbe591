// Reading a parsed URL: the URL API's getters, the conversion between the serialized form and
// the parser's record, and parse() itself.
#include <charconv>

#include "internal.hpp"

namespace pravela::url {

using detail::UrlCodec;
using detail::UrlRecord;

namespace {

void append_port(std::string& out, std::uint16_t port) {
  // A 16-bit port has at most five digits (65535), so to_chars cannot run out of room and its
  // error code needs no check.
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, port);
  out.append(digits, result.ptr);
}

}  // namespace

void UrlRecord::clear() {
  scheme.clear();
  scheme_type = SchemeType::NotSpecial;
  username.clear();
  password.clear();
  has_host = false;
  host_kind = HostKind::Empty;
  host.clear();
  port.reset();
  path.clear();
  opaque_path = false;
  drop_query();
  has_fragment = false;
  fragment.clear();
}

// https://url.spec.whatwg.org/#concept-url-serializer
Url UrlCodec::make(const UrlRecord& record) {
  Url url;
  std::string& out = url.href_;
  // The 16 covers the delimiters and port, at most 13 characters: "://", the password's ':', '@',
  // ':' with five digits, '?' and '#'.
  out.reserve(record.scheme.size() + record.username.size() + record.password.size() +
              record.host.size() + record.path.size() + record.query.size() +
              record.fragment.size() + 16);
  out += record.scheme;
  url.scheme_end_ = out.size();
  out += ':';
  url.scheme_type_ = record.scheme_type;
  if (record.has_host) {
    out += "//";
    url.username_begin_ = out.size();
    if (record.has_credentials()) {
      out += record.username;
      url.username_end_ = out.size();
      if (!record.password.empty()) {
        out += ':';
        out += record.password;
      }
      out += '@';
    } else {
      url.username_end_ = out.size();
    }
    url.host_begin_ = out.size();
    out += record.host;
    url.host_end_ = out.size();
    url.has_host_ = true;
    url.host_kind_ = record.host_kind;
    if (record.port) {
      out += ':';
      append_port(out, *record.port);
      url.port_ = record.port;
    }
  } else {
    // Without a host these offsets all sit just past the scheme's colon, so username and hostname
    // slices come out empty.
    url.username_begin_ = url.username_end_ = url.host_begin_ = url.host_end_ = out.size();
    if (!record.opaque_path && record.path.size() > 1 && record.path[0] == '/' &&
        record.path[1] == '/') {
      out += "/.";  // without it the empty first segment would read back as a host
    }
  }
  // Taken after any "/.", which therefore never shows in pathname(): the path "//x" under scheme
  // "a" gives "a:/.//x" with path_begin_ 4.
  url.path_begin_ = out.size();
  out += record.path;
  url.path_end_ = out.size();
  url.opaque_path_ = record.opaque_path;
  if (record.has_query) {
    out += '?';
    out += record.query;
    url.has_query_ = true;
  }
  // Set even without a query, when it equals path_end_, so the fragment is found from query_end_
  // in both cases.
  url.query_end_ = out.size();
  if (record.has_fragment) {
    out += '#';
    out += record.fragment;
    url.has_fragment_ = true;
  }
  return url;
}

// The inverse of make(): cuts the components out of href_ by the offsets and leaves out the
// delimiters. Every field is assigned, so the record may hold an earlier URL.
void UrlCodec::read(const Url& url, UrlRecord& record) {
  const std::string_view href = url.href_;
  record.scheme.assign(href.substr(0, url.scheme_end_));
  record.scheme_type = url.scheme_type_;
  record.username.assign(href.substr(url.username_begin_, url.username_end_ - url.username_begin_));
  record.password.clear();
  // Credentials are checked first because a ':' here can belong to something else: in "a::x" it
  // opens the path.
  if (url.has_credentials() && href[url.username_end_] == ':') {
    record.password.assign(
        href.substr(url.username_end_ + 1, url.host_begin_ - url.username_end_ - 2));
  }
  record.has_host = url.has_host_;
  record.host_kind = url.host_kind_;
  record.host.assign(href.substr(url.host_begin_, url.host_end_ - url.host_begin_));
  record.port = url.port_;
  record.path.assign(href.substr(url.path_begin_, url.path_end_ - url.path_begin_));
  record.opaque_path = url.opaque_path_;
  record.has_query = url.has_query_;
  record.query.clear();
  if (url.has_query_)
    record.query.assign(href.substr(url.path_end_ + 1, url.query_end_ - url.path_end_ - 1));
  record.has_fragment = url.has_fragment_;
  record.fragment.clear();
  if (url.has_fragment_) record.fragment.assign(href.substr(url.query_end_ + 1));
}

std::optional<Url> parse(std::string_view input, const Url* base) {
  if (base == nullptr) {
    std::optional<Url> url(std::in_place);
    // A false result does not mean the input is invalid; this Url is dropped and the full parser
    // decides.
    if (try_fast_parse(input, *url)) return url;
  }
  // The records keep their capacity from one parse to the next.
  thread_local UrlRecord record;
  thread_local UrlRecord base_record;
  // The record still holds the previous parse, perhaps one that failed halfway. base_record needs
  // no clearing, since read() overwrites it.
  record.clear();
  if (base != nullptr) UrlCodec::read(*base, base_record);
  const bool parsed =
      run_basic_parser(input, base != nullptr ? &base_record : nullptr, record, std::nullopt);
  std::optional<Url> url;
  if (parsed) url = UrlCodec::make(record);
  // An unusually long URL does not leave its room behind in the thread.
  constexpr std::size_t kKeptRoom = 1 << 16;
  // Must follow make(), which still reads the record. Either text passing 65536 bytes resets both
  // records.
  if (input.size() > kKeptRoom || (base != nullptr && base->href().size() > kKeptRoom)) {
    record = UrlRecord{};
    base_record = UrlRecord{};
  }
  return url;
}

std::optional<HostKind> Url::host_kind() const {
  if (!has_host_) return std::nullopt;
  return host_kind_;
}

std::string Url::protocol() const {
  return href_.substr(0, scheme_end_ + 1);
}

std::string Url::username() const {
  return href_.substr(username_begin_, username_end_ - username_begin_);
}

std::string Url::password() const {
  if (!has_credentials() || href_[username_end_] != ':') return {};
  return href_.substr(username_end_ + 1, host_begin_ - username_end_ - 2);
}

// The host and, when there is one, ":" and the port sit right before the path.
std::string Url::host() const {
  // The check matters for "a:/.//x", where the range up to the path holds "/." although there is
  // no host.
  if (!has_host_) return {};
  return href_.substr(host_begin_, path_begin_ - host_begin_);
}

std::string Url::hostname() const {
  return href_.substr(host_begin_, host_end_ - host_begin_);
}

std::string Url::port() const {
  std::string out;
  if (port_) append_port(out, *port_);
  return out;
}

std::string Url::pathname() const {
  return href_.substr(path_begin_, path_end_ - path_begin_);
}

std::string Url::search() const {
  // An empty query reads the same as none here, so "a:b?" gives ""; query() tells the two apart.
  if (!has_query_ || query_end_ == path_end_ + 1) return {};
  return href_.substr(path_end_, query_end_ - path_end_);
}

std::string Url::hash() const {
  if (!has_fragment_ || query_end_ + 1 == href_.size()) return {};
  return href_.substr(query_end_);
}

std::optional<std::string> Url::query() const {
  if (!has_query_) return std::nullopt;
  return href_.substr(path_end_ + 1, query_end_ - path_end_ - 1);
}

std::optional<std::string> Url::fragment() const {
  if (!has_fragment_) return std::nullopt;
  return href_.substr(query_end_ + 1);
}

// https://url.spec.whatwg.org/#concept-url-origin
Origin Url::origin() const {
  switch (scheme_type_) {
    case detail::SchemeType::Http:
    case detail::SchemeType::Https:
    case detail::SchemeType::Ws:
    case detail::SchemeType::Wss:
    case detail::SchemeType::Ftp:
      return Origin::tuple(scheme(), hostname(), port_);
    case detail::SchemeType::File:
      return Origin::opaque();
    case detail::SchemeType::NotSpecial:
      break;
  }
  if (scheme() == "blob") {
    // A blob URL's origin is the origin of the URL inside its path, for web URLs only.
    const auto inner = parse(pathname());
    if (inner && (inner->scheme_type_ == detail::SchemeType::Http ||
                  inner->scheme_type_ == detail::SchemeType::Https)) {
      return inner->origin();
    }
  }
  return Origin::opaque();
}

}  // namespace pravela::url
