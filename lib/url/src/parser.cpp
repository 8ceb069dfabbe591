// The basic URL parser: the loop, and the states up to the port.
#include "parser.hpp"

#include <algorithm>

#include "utf8.hpp"

namespace pravela::url {

// Calls the current state's method, then moves the pointer on by one. A state that wants the next
// state to see the same character steps back one first. The end check comes after the dispatch, so
// a state can run with the pointer at size_, where c() gives kEof; that turn lets the path state
// close its last segment. Stepping back there gives the next state a turn at the end too.
bool Parser::run() {
  while (true) {
    switch (dispatch()) {
      case Step::Continue:
        break;
      case Step::Return:
        return true;
      case Step::Fail:
        return false;
    }
    if (pointer_ >= size_) return true;
    ++pointer_;
  }
}

Parser::Step Parser::dispatch() {
  switch (state_) {
    case State::SchemeStart:
      return scheme_start();
    case State::Scheme:
      return scheme();
    case State::NoScheme:
      return no_scheme();
    case State::SpecialRelativeOrAuthority:
      return special_relative_or_authority();
    case State::PathOrAuthority:
      return path_or_authority();
    case State::Relative:
      return relative();
    case State::RelativeSlash:
      return relative_slash();
    case State::SpecialAuthoritySlashes:
      return special_authority_slashes();
    case State::SpecialAuthorityIgnoreSlashes:
      return special_authority_ignore_slashes();
    case State::Authority:
      return authority();
    case State::Host:
    case State::Hostname:
      return host();
    case State::Port:
      return port();
    case State::File:
      return file();
    case State::FileSlash:
      return file_slash();
    case State::FileHost:
      return file_host();
    case State::PathStart:
      return path_start();
    case State::Path:
      return path();
    case State::OpaquePath:
      return opaque_path();
    case State::Query:
      return query();
    case State::Fragment:
      return fragment();
  }
  // Reached only if state_ holds none of the values listed above.
  return Step::Fail;
}

// https://url.spec.whatwg.org/#scheme-start-state
Parser::Step Parser::scheme_start() {
  if (detail::is_ascii_alpha(c())) {
    buffer_.push_back(detail::ascii_lower(static_cast<char>(c())));
    state_ = State::Scheme;
    return Step::Continue;
  }
  if (!override_) {
    state_ = State::NoScheme;
    --pointer_;
    return Step::Continue;
  }
  return Step::Fail;
}

// https://url.spec.whatwg.org/#scheme-state
Parser::Step Parser::scheme() {
  // The scheme's characters are taken in one sweep; the Standard's per-character loop would
  // only append them to the buffer one by one.
  while (true) {
    const int ch = c();
    if (detail::is_ascii_alpha(ch) || detail::is_ascii_digit(ch) || ch == '+' || ch == '-' ||
        ch == '.') {
      buffer_.push_back(detail::ascii_lower(static_cast<char>(ch)));
      ++pointer_;
      continue;
    }
    break;
  }
  // Without a colon this was no scheme: "foo/bar" has gathered "foo" by now, so the buffer is
  // emptied and the input is read again from index 0.
  if (c() != ':') {
    if (override_) return Step::Fail;
    buffer_.clear();
    state_ = State::NoScheme;
    pointer_ = -1;
    return Step::Continue;
  }
  const SchemeType type = detail::scheme_type(buffer_);
  // These checks must come before the assignment below: special() reads url_.scheme_type, which
  // still holds the old scheme, and the two are compared so that a change cannot cross between
  // special and other schemes.
  if (override_) {
    // The Standard returns here leaving the URL as it was; to the setter that is a refusal.
    if (special() != detail::is_special(type)) return Step::Fail;
    // A file URL carries no user name, password or port, so a URL with one of them cannot become a
    // file URL.
    if ((url_.has_credentials() || url_.port) && type == SchemeType::File) return Step::Fail;
    // A file URL with an empty host keeps its scheme, since the other special schemes need a host;
    // host() refuses an empty one for them.
    if (url_.scheme_type == SchemeType::File && url_.has_host &&
        url_.host_kind == HostKind::Empty) {
      return Step::Fail;
    }
  }
  url_.scheme = std::move(buffer_);
  url_.scheme_type = type;
  buffer_.clear();
  if (override_) {
    // An explicit port can be the default of the new scheme: 443 on an http URL is dropped when
    // the scheme becomes https.
    if (url_.port && url_.port == detail::default_port(type)) url_.port.reset();
    return Step::Return;
  }
  if (type == SchemeType::File) {
    state_ = State::File;
  } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
    state_ = State::SpecialRelativeOrAuthority;
  } else if (special()) {
    state_ = State::SpecialAuthoritySlashes;
  } else if (remaining_starts_with('/')) {
    state_ = State::PathOrAuthority;
    // The pointer is on ":"; this step and the loop's step skip the "/" too, so the next state
    // sees the character after it.
    ++pointer_;
  } else {
    url_.path.clear();
    url_.opaque_path = true;
    state_ = State::OpaquePath;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#no-scheme-state
Parser::Step Parser::no_scheme() {
  // A base with an opaque path has no segments to resolve against, so it accepts only a fragment.
  if (base_ == nullptr || (base_->opaque_path && c() != '#')) return Step::Fail;
  if (base_->opaque_path) {
    url_.scheme = base_->scheme;
    url_.scheme_type = base_->scheme_type;
    url_.path = base_->path;
    url_.opaque_path = true;
    url_.has_query = base_->has_query;
    url_.query = base_->query;
    url_.start_fragment();
    state_ = State::Fragment;
  } else {
    state_ = base_->scheme_type != SchemeType::File ? State::Relative : State::File;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#special-relative-or-authority-state
Parser::Step Parser::special_relative_or_authority() {
  // With "//" the input has its own authority and the base's is not used; otherwise "https:b" or
  // "https:/b" is resolved against the base.
  if (c() == '/' && remaining_starts_with('/')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
    ++pointer_;
  } else {
    state_ = State::Relative;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#path-or-authority-state
Parser::Step Parser::path_or_authority() {
  if (c() == '/') {
    state_ = State::Authority;
  } else {
    state_ = State::Path;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#relative-state
Parser::Step Parser::relative() {
  // Both routes into this state have already found that base_ is not null.
  url_.scheme = base_->scheme;
  url_.scheme_type = base_->scheme_type;
  const int ch = c();
  if (is_path_slash(ch)) {
    state_ = State::RelativeSlash;
    return Step::Continue;
  }
  copy_base_authority();
  url_.path = base_->path;
  url_.has_query = base_->has_query;
  url_.query = base_->query;
  if (ch == '?') {
    url_.start_query();
    state_ = State::Query;
  } else if (ch == '#') {
    url_.start_fragment();
    state_ = State::Fragment;
  } else if (ch != kEof) {
    // A new last segment replaces the base's: against the path "/b/c", the input "d" leaves "/b"
    // here and the path state adds "/d". At the end of the input neither branch runs, and path and
    // query stay those of the base.
    url_.drop_query();
    shorten_path();
    state_ = State::Path;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#relative-slash-state
Parser::Step Parser::relative_slash() {
  const int ch = c();
  if (special() && (ch == '/' || ch == '\\')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
  } else if (ch == '/') {
    state_ = State::Authority;
  } else {
    // The path is not copied, so the new one replaces the base's whole path.
    copy_base_authority();
    state_ = State::Path;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
Parser::Step Parser::special_authority_slashes() {
  // Missing slashes are tolerated: the next state is the same either way and only the pointer
  // differs. "https:a" steps back so that "a" is read again.
  state_ = State::SpecialAuthorityIgnoreSlashes;
  if (c() == '/' && remaining_starts_with('/')) {
    ++pointer_;
  } else {
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
Parser::Step Parser::special_authority_ignore_slashes() {
  if (c() != '/' && c() != '\\') {
    state_ = State::Authority;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#authority-state
// The Standard collects the authority into a buffer and, at each "@", moves what it holds into
// the credentials with "%40" for every earlier "@". Splitting at the last "@" and then at the
// first ":" gives the same user name and password in one pass.
Parser::Step Parser::authority() {
  const std::string_view text = rest();
  std::size_t end = 0;
  while (end < text.size()) {
    const int ch = static_cast<unsigned char>(text[end]);
    if (ch == '?' || ch == '#' || is_path_slash(ch)) break;
    ++end;
  }
  const std::string_view authority = text.substr(0, end);
  const std::size_t at_sign = authority.rfind('@');
  if (at_sign != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at_sign);
    const std::size_t colon = userinfo.find(':');
    detail::percent_encode(userinfo.substr(0, colon), detail::kUserinfo, url_.username);
    if (colon != std::string_view::npos) {
      detail::percent_encode(userinfo.substr(colon + 1), detail::kUserinfo, url_.password);
    }
    if (at_sign + 1 == authority.size()) return Step::Fail;  // credentials but no host
    pointer_ += static_cast<std::ptrdiff_t>(at_sign + 1);
  }
  // Undone by the loop's step, so the host state starts on the first character after the "@", or
  // on the same character if there was none.
  --pointer_;
  state_ = State::Host;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#host-state
Parser::Step Parser::host() {
  if (override_ && url_.scheme_type == SchemeType::File) {
    --pointer_;
    state_ = State::FileHost;
    return Step::Continue;
  }
  const std::string_view text = rest();
  bool inside_brackets = false;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    const int ch = static_cast<unsigned char>(text[end]);
    // Inside brackets a colon belongs to the address: in "[::1]:80" only the last one ends the
    // host.
    if ((ch == ':' && !inside_brackets) || ch == '?' || ch == '#' || is_path_slash(ch)) break;
    if (ch == '[') inside_brackets = true;
    if (ch == ']') inside_brackets = false;
  }
  const std::string_view buffer = text.substr(0, end);
  if (end < text.size() && text[end] == ':') {
    if (buffer.empty()) return Step::Fail;
    // A change of the host name alone must not bring a port along.
    if (override_ == State::Hostname) return Step::Fail;
    auto parsed = detail::parse_host(buffer, !special());
    if (!parsed) return Step::Fail;
    set_host(std::move(*parsed));
    state_ = State::Port;
    pointer_ += static_cast<std::ptrdiff_t>(end);
    return Step::Continue;
  }
  // Lands one before the delimiter, which the path start state must see. With an empty host this
  // is one step back.
  pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
  if (special() && buffer.empty()) return Step::Fail;
  // Credentials and a port need a host, so the host cannot be emptied while the URL has one of
  // them.
  if (override_ && buffer.empty() && (url_.has_credentials() || url_.port)) return Step::Fail;
  auto parsed = detail::parse_host(buffer, !special());
  if (!parsed) return Step::Fail;
  set_host(std::move(*parsed));
  state_ = State::PathStart;
  if (override_) return Step::Return;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#port-state
Parser::Step Parser::port() {
  const std::string_view text = rest();
  std::size_t end = 0;
  std::uint32_t value = 0;
  for (; end < text.size() && detail::is_ascii_digit(text[end]); ++end) {
    value = value * 10 + static_cast<std::uint32_t>(text[end] - '0');
    // Checking after each digit keeps the sum far from overflow: at most 65535 * 10 + 9 is
    // computed. Leading zeros do not count, so "00080" is 80.
    if (value > 65535) return Step::Fail;
  }
  const int ch = end < text.size() ? static_cast<unsigned char>(text[end]) : kEof;
  // A setter stops at the first character that is no digit, so "80x" sets 80; in a whole URL the
  // same text fails.
  const bool ends_port = ch == kEof || ch == '?' || ch == '#' || is_path_slash(ch) || override_;
  if (!ends_port) return Step::Fail;
  if (end > 0) {
    const auto default_port = detail::default_port(url_.scheme_type);
    if (default_port && *default_port == value) {
      url_.port.reset();
    } else {
      url_.port = static_cast<std::uint16_t>(value);
    }
    if (override_) return Step::Return;
  }
  if (override_) return Step::Fail;
  state_ = State::PathStart;
  pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
  return Step::Continue;
}

}  // namespace pravela::url
