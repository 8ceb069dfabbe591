// A URL as the WHATWG URL Standard defines it: parsed once, then read through accessors named
// after the URL API, and changed only through the API's setters.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pravela::url {

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

namespace detail {
// https://url.spec.whatwg.org/#special-scheme
enum class SchemeType : std::uint8_t { NotSpecial, Http, Https, Ws, Wss, Ftp, File };
}  // namespace detail

class Origin;

class Url {
 public:
  // The URL API's getters, serialized as that API serializes them.
  std::string href() const;
  std::string protocol() const;  // scheme + ":"
  std::string username() const;
  std::string password() const;
  std::string host() const;      // hostname and ":" port when a port is set
  std::string hostname() const;  // IPv6 in brackets
  std::string port() const;      // "" when the port is the default or absent
  std::string pathname() const;
  std::string search() const;  // "" or "?" + query
  std::string hash() const;    // "" or "#" + fragment

  // Raw parts.
  const std::string& scheme() const { return scheme_; }
  bool is_special() const;
  bool has_host() const { return host_.has_value(); }
  std::optional<HostKind> host_kind() const;
  std::optional<std::uint16_t> port_number() const { return port_; }
  bool has_opaque_path() const { return opaque_path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool has_credentials() const { return !username_.empty() || !password_.empty(); }

  Origin origin() const;

  // The URL API's setters. Each returns false where the API would throw (only href) or leave
  // the URL unchanged because the new value is refused.
  bool set_href(std::string_view value);
  bool set_protocol(std::string_view value);
  bool set_username(std::string_view value);
  bool set_password(std::string_view value);
  bool set_host(std::string_view value);
  bool set_hostname(std::string_view value);
  bool set_port(std::string_view value);
  bool set_pathname(std::string_view value);
  bool set_search(std::string_view value);
  bool set_hash(std::string_view value);

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class Parser;
  friend class FastParser;
  struct Host {
    HostKind kind;
    std::string serialized;  // as it appears in href (IPv6 in brackets)
    friend bool operator==(const Host&, const Host&) = default;
  };
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  // The path as the path serializer writes it ("/a/b"; "" for no segments), or the opaque path.
  // One string rather than a list of segments: every segment operation the parser needs works
  // on the last segment or the first, and href() then copies it whole.
  std::string path_;
  bool opaque_path_ = false;
  detail::SchemeType scheme_type_ = detail::SchemeType::NotSpecial;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// https://url.spec.whatwg.org/#concept-url-origin
class Origin {
 public:
  static Origin opaque();
  static Origin tuple(std::string scheme, std::string host, std::optional<std::uint16_t> port);

  bool is_opaque() const { return opaque_id_ != 0; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  std::optional<std::uint16_t> port() const { return port_; }

  // https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
  std::string serialize() const;

  // Tuple origins compare by value; an opaque origin equals only itself (and its copies).
  friend bool operator==(const Origin& a, const Origin& b);

 private:
  std::uint64_t opaque_id_ = 0;
  std::string scheme_;
  std::string host_;
  std::optional<std::uint16_t> port_;
};

// https://url.spec.whatwg.org/#concept-url-parser — failure is nullopt.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace pravela::url
