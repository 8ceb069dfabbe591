// Reading a parsed URL: the URL API's getters, the serializer and parse() itself.
#include <charconv>

#include "internal.hpp"

namespace pravela::url {

std::optional<Url> parse(std::string_view input, const Url* base) {
  std::optional<Url> url(std::in_place);
  if (base == nullptr && try_fast_parse(input, *url)) return url;
  if (!run_basic_parser(input, base, *url, std::nullopt)) url.reset();
  return url;
}

bool Url::is_special() const { return detail::is_special(scheme_type_); }

std::optional<HostKind> Url::host_kind() const {
  if (!host_) return std::nullopt;
  return host_->kind;
}

namespace {

void append_port(std::string& out, std::uint16_t port) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, port);
  out.append(digits, result.ptr);
}

}  // namespace

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::href() const {
  std::string out;
  out.reserve(scheme_.size() + username_.size() + password_.size() +
              (host_ ? host_->serialized.size() : 0) + path_.size() +
              (query_ ? query_->size() : 0) + (fragment_ ? fragment_->size() : 0) + 16);
  out += scheme_;
  out += ':';
  if (host_) {
    out += "//";
    if (has_credentials()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += '@';
    }
    out += host_->serialized;
    if (port_) {
      out += ':';
      append_port(out, *port_);
    }
  } else if (!opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
    // Without "/." the empty first segment would read back as a host.
    out += "/.";
  }
  out += path_;
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

std::string Url::protocol() const { return scheme_ + ':'; }
std::string Url::username() const { return username_; }
std::string Url::password() const { return password_; }

std::string Url::host() const {
  if (!host_) return {};
  std::string out = host_->serialized;
  if (port_) {
    out += ':';
    append_port(out, *port_);
  }
  return out;
}

std::string Url::hostname() const { return host_ ? host_->serialized : std::string{}; }

std::string Url::port() const {
  std::string out;
  if (port_) append_port(out, *port_);
  return out;
}

std::string Url::pathname() const { return path_; }

std::string Url::search() const {
  if (!query_ || query_->empty()) return {};
  return '?' + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return '#' + *fragment_;
}

// https://url.spec.whatwg.org/#concept-url-origin
Origin Url::origin() const {
  switch (scheme_type_) {
    case detail::SchemeType::Http:
    case detail::SchemeType::Https:
    case detail::SchemeType::Ws:
    case detail::SchemeType::Wss:
    case detail::SchemeType::Ftp:
      return Origin::tuple(scheme_, host_ ? host_->serialized : std::string{}, port_);
    case detail::SchemeType::File:
      return Origin::opaque();
    case detail::SchemeType::NotSpecial:
      break;
  }
  if (scheme_ == "blob") {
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
