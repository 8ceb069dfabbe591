// The URL API's setters: each runs the basic URL parser with a state override on this URL.
#include "internal.hpp"

namespace pravela::url {

// https://url.spec.whatwg.org/#dom-url-href
bool Url::set_href(std::string_view value) {
  auto parsed = parse(value);
  if (!parsed) return false;
  *this = std::move(*parsed);
  return true;
}

// https://url.spec.whatwg.org/#dom-url-protocol
bool Url::set_protocol(std::string_view value) {
  std::string input(value);
  input += ':';
  return run_basic_parser(input, nullptr, *this, State::SchemeStart);
}

namespace {

// https://url.spec.whatwg.org/#cannot-have-a-username-password-port
bool cannot_have_credentials_or_port(const Url& url) {
  return !url.has_host() || url.host_kind() == HostKind::Empty || url.scheme() == "file";
}

}  // namespace

// https://url.spec.whatwg.org/#dom-url-username
bool Url::set_username(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return false;
  username_.clear();
  detail::percent_encode(value, detail::kUserinfo, username_);
  return true;
}

// https://url.spec.whatwg.org/#dom-url-password
bool Url::set_password(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return false;
  password_.clear();
  detail::percent_encode(value, detail::kUserinfo, password_);
  return true;
}

// https://url.spec.whatwg.org/#dom-url-host
bool Url::set_host(std::string_view value) {
  if (opaque_path_) return false;
  return run_basic_parser(value, nullptr, *this, State::Host);
}

// https://url.spec.whatwg.org/#dom-url-hostname
bool Url::set_hostname(std::string_view value) {
  if (opaque_path_) return false;
  return run_basic_parser(value, nullptr, *this, State::Hostname);
}

// https://url.spec.whatwg.org/#dom-url-port
bool Url::set_port(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return false;
  if (value.empty()) {
    port_.reset();
    return true;
  }
  return run_basic_parser(value, nullptr, *this, State::Port);
}

// https://url.spec.whatwg.org/#dom-url-pathname
bool Url::set_pathname(std::string_view value) {
  if (opaque_path_) return false;
  path_.clear();
  return run_basic_parser(value, nullptr, *this, State::PathStart);
}

// https://url.spec.whatwg.org/#dom-url-search
bool Url::set_search(std::string_view value) {
  if (value.empty()) {
    query_.reset();
    return true;
  }
  if (value.front() == '?') value.remove_prefix(1);
  query_.emplace();
  return run_basic_parser(value, nullptr, *this, State::Query);
}

// https://url.spec.whatwg.org/#dom-url-hash
bool Url::set_hash(std::string_view value) {
  if (value.empty()) {
    fragment_.reset();
    return true;
  }
  if (value.front() == '#') value.remove_prefix(1);
  fragment_.emplace();
  return run_basic_parser(value, nullptr, *this, State::Fragment);
}

}  // namespace pravela::url
