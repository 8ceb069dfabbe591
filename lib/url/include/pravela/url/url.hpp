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
namespace detail {
class UrlCodec;
}  // namespace detail

class Url {
 public:
  // The URL API's getters, serialized as that API serializes them.
  const std::string& href() const { return href_; }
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
  std::string scheme() const { return href_.substr(0, scheme_end_); }
  bool is_special() const { return scheme_type_ != detail::SchemeType::NotSpecial; }
  bool has_host() const { return has_host_; }
  std::optional<HostKind> host_kind() const;
  std::optional<std::uint16_t> port_number() const { return port_; }
  bool has_opaque_path() const { return opaque_path_; }
  std::optional<std::string> query() const;     // without "?"; "" when the URL ends in "?"
  std::optional<std::string> fragment() const;  // without "#"
  bool has_credentials() const { return host_begin_ != username_begin_; }

  Origin origin() const;

  // The URL API's setters. Each returns false where the API would throw (only href) or leave
  // the URL unchanged because the new value is refused.
  [[nodiscard]] bool set_href(std::string_view value);
  [[nodiscard]] bool set_protocol(std::string_view value);
  [[nodiscard]] bool set_username(std::string_view value);
  [[nodiscard]] bool set_password(std::string_view value);
  [[nodiscard]] bool set_host(std::string_view value);
  [[nodiscard]] bool set_hostname(std::string_view value);
  [[nodiscard]] bool set_port(std::string_view value);
  [[nodiscard]] bool set_pathname(std::string_view value);
  [[nodiscard]] bool set_search(std::string_view value);
  [[nodiscard]] bool set_hash(std::string_view value);

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class FastParser;
  friend class detail::UrlCodec;

  // The serialization, and where each component sits in it:
  //   scheme ":" ["//" [username [":" password] "@"] host [":" port]] path ["?" query] ["#"
  //   fragment]
  // One string for the whole URL: parsing allocates once and href() costs nothing.
  std::string href_;
  std::size_t scheme_end_ = 0;      // the ":" after the scheme
  std::size_t username_begin_ = 0;  // after "//"; with no credentials host_begin_ is here too
  std::size_t username_end_ = 0;
  std::size_t host_begin_ = 0;
  std::size_t host_end_ = 0;
  std::size_t path_begin_ = 0;  // after any "/." that keeps a leading "//" from reading as a host
  std::size_t path_end_ = 0;    // the "?" of the query, the "#" of the fragment, or the end
  std::size_t query_end_ = 0;   // the "#" of the fragment or the end; path_end_ without a query
  std::optional<std::uint16_t> port_;
  detail::SchemeType scheme_type_ = detail::SchemeType::NotSpecial;
  HostKind host_kind_ = HostKind::Empty;
  bool has_host_ = false;
  bool opaque_path_ = false;
  bool has_query_ = false;
  bool has_fragment_ = false;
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
[[nodiscard]] std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false.
[[nodiscard]] std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace pravela::url
