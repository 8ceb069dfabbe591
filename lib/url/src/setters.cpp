// The URL API's setters: each takes the URL apart into a record, runs the basic URL parser with
// a state override on it, and puts the URL back together.
#include "internal.hpp"

namespace pravela::url {

using detail::UrlCodec;
using detail::UrlRecord;

namespace detail {
namespace {

// Whatever the parser changed stays, as in the Standard, where a setter ignores the parser's
// result; the result only becomes the setter's answer.
template <typename Change>
bool edit(Url& url, Change change) {
  // Reused between calls for its string capacity. No clear() is needed because read() assigns
  // every field that clear() would reset.
  thread_local UrlRecord record;
  UrlCodec::read(url, record);
  const bool accepted = change(record);
  // Replaces the text and all its offsets together, so no offset can point into the old href_.
  url = UrlCodec::make(record);
  return accepted;
}

// https://url.spec.whatwg.org/#cannot-have-a-username-password-port
bool cannot_have_credentials_or_port(const Url& url) {
  // UrlCodec::make() writes credentials and port only inside its host branch, so without a host
  // they would be lost.
  return !url.has_host() || url.host_kind() == HostKind::Empty || url.scheme() == "file";
}

}  // namespace
}  // namespace detail

// https://url.spec.whatwg.org/#dom-url-href
bool Url::set_href(std::string_view value) {
  // Unlike the other setters, this parses into a separate Url, so a failed parse leaves the
  // current one untouched.
  auto parsed = parse(value);
  if (!parsed) return false;
  *this = std::move(*parsed);
  return true;
}

// https://url.spec.whatwg.org/#dom-url-protocol
bool Url::set_protocol(std::string_view value) {
  return detail::edit(*this, [value](UrlRecord& record) {
    std::string input(value);
    // The parser needs a colon to recognise the end of a scheme: "https" goes in as "https:".
    input += ':';
    return run_basic_parser(input, nullptr, record, State::SchemeStart);
  });
}

// https://url.spec.whatwg.org/#dom-url-username
bool Url::set_username(std::string_view value) {
  if (detail::cannot_have_credentials_or_port(*this)) return false;
  return detail::edit(*this, [value](UrlRecord& record) {
    record.username.clear();
    detail::percent_encode(value, detail::kUserinfo, record.username);
    return true;
  });
}

// https://url.spec.whatwg.org/#dom-url-password
bool Url::set_password(std::string_view value) {
  if (detail::cannot_have_credentials_or_port(*this)) return false;
  return detail::edit(*this, [value](UrlRecord& record) {
    // Clearing first makes the new text replace the old. An empty value leaves the password empty,
    // and make() then omits its ':' too.
    record.password.clear();
    detail::percent_encode(value, detail::kUserinfo, record.password);
    return true;
  });
}

// https://url.spec.whatwg.org/#dom-url-host
bool Url::set_host(std::string_view value) {
  if (opaque_path_) return false;
  return detail::edit(*this, [value](UrlRecord& record) {
    return run_basic_parser(value, nullptr, record, State::Host);
  });
}

// https://url.spec.whatwg.org/#dom-url-hostname
bool Url::set_hostname(std::string_view value) {
  // The Hostname state refuses a port, whereas the Host state in set_host() takes "a.com:81" as
  // host and port.
  if (opaque_path_) return false;
  return detail::edit(*this, [value](UrlRecord& record) {
    return run_basic_parser(value, nullptr, record, State::Hostname);
  });
}

// https://url.spec.whatwg.org/#dom-url-port
bool Url::set_port(std::string_view value) {
  if (detail::cannot_have_credentials_or_port(*this)) return false;
  return detail::edit(*this, [value](UrlRecord& record) {
    // Removing the port is handled here because the Port state finds no digits in an empty value
    // and would leave the old port.
    if (value.empty()) {
      record.port.reset();
      return true;
    }
    return run_basic_parser(value, nullptr, record, State::Port);
  });
}

// https://url.spec.whatwg.org/#dom-url-pathname
bool Url::set_pathname(std::string_view value) {
  if (opaque_path_) return false;
  return detail::edit(*this, [value](UrlRecord& record) {
    // The parser appends segments to the path, so the old ones must go first.
    record.path.clear();
    return run_basic_parser(value, nullptr, record, State::PathStart);
  });
}

// https://url.spec.whatwg.org/#dom-url-search
bool Url::set_search(std::string_view value) {
  return detail::edit(*this, [value](UrlRecord& record) mutable {
    // Tested before the '?' is stripped: "" removes the query, while "?" goes on to start an empty
    // one.
    if (value.empty()) {
      record.drop_query();
      return true;
    }
    if (value.front() == '?') value.remove_prefix(1);
    record.start_query();
    return run_basic_parser(value, nullptr, record, State::Query);
  });
}

// https://url.spec.whatwg.org/#dom-url-hash
bool Url::set_hash(std::string_view value) {
  return detail::edit(*this, [value](UrlRecord& record) mutable {
    if (value.empty()) {
      // make() decides on this flag alone; left set, it would still write a bare '#'.
      record.has_fragment = false;
      record.fragment.clear();
      return true;
    }
    if (value.front() == '#') value.remove_prefix(1);
    record.start_fragment();
    return run_basic_parser(value, nullptr, record, State::Fragment);
  });
}

}  // namespace pravela::url
