// The basic URL parser: one state per state of the Standard, one loop over the input.
#include <algorithm>
#include <cstddef>
#include <string>

#include "internal.hpp"
#include "utf8.hpp"

namespace pravela::url {

using detail::EncodeSet;
using detail::UrlRecord;
using detail::SchemeType;

class Parser {
 public:
  Parser(std::string_view input, const UrlRecord* base, UrlRecord& url,
         std::optional<State> state_override)
      : input_(input),
        size_(static_cast<std::ptrdiff_t>(input.size())),
        base_(base),
        url_(url),
        override_(state_override),
        state_(state_override.value_or(State::SchemeStart)) {}

  bool run();

 private:
  enum class Step { Continue, Return, Fail };
  static constexpr int kEof = -1;
  static constexpr std::size_t kNoSegment = std::string::npos;

  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < size_ ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
                               : kEof;
  }
  int c() const { return at(pointer_); }
  std::string_view rest() const {  // from the pointer on
    return pointer_ < size_ ? input_.substr(static_cast<std::size_t>(pointer_)) : std::string_view{};
  }
  bool remaining_starts_with(char ch) const { return at(pointer_ + 1) == ch; }
  bool special() const { return detail::is_special(url_.scheme_type); }
  bool is_path_slash(int ch) const { return ch == '/' || (ch == '\\' && special()); }
  void set_host(detail::ParsedHost&& host) {
    url_.has_host = true;
    url_.host_kind = host.kind;
    url_.host = std::move(host.serialized);
  }
  void set_empty_host() { url_.set_empty_host(); }
  void copy_base_authority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.copy_host(*base_);
    url_.port = base_->port;
  }

  Step dispatch();
  Step scheme_start();
  Step scheme();
  Step no_scheme();
  Step special_relative_or_authority();
  Step path_or_authority();
  Step relative();
  Step relative_slash();
  Step special_authority_slashes();
  Step special_authority_ignore_slashes();
  Step authority();
  Step host();
  Step port();
  Step file();
  Step file_slash();
  Step file_host();
  Step path_start();
  Step path();
  Step opaque_path();
  Step query();
  Step fragment();

  void shorten_path();
  void end_path_segment(bool ended_by_slash);

  std::string_view input_;
  std::ptrdiff_t size_;
  const UrlRecord* base_;
  UrlRecord& url_;
  std::optional<State> override_;
  State state_;
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  std::size_t segment_start_ = kNoSegment;  // where the open path segment begins in path_
};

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
    case State::SchemeStart: return scheme_start();
    case State::Scheme: return scheme();
    case State::NoScheme: return no_scheme();
    case State::SpecialRelativeOrAuthority: return special_relative_or_authority();
    case State::PathOrAuthority: return path_or_authority();
    case State::Relative: return relative();
    case State::RelativeSlash: return relative_slash();
    case State::SpecialAuthoritySlashes: return special_authority_slashes();
    case State::SpecialAuthorityIgnoreSlashes: return special_authority_ignore_slashes();
    case State::Authority: return authority();
    case State::Host:
    case State::Hostname: return host();
    case State::Port: return port();
    case State::File: return file();
    case State::FileSlash: return file_slash();
    case State::FileHost: return file_host();
    case State::PathStart: return path_start();
    case State::Path: return path();
    case State::OpaquePath: return opaque_path();
    case State::Query: return query();
    case State::Fragment: return fragment();
  }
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
  if (c() != ':') {
    if (override_) return Step::Fail;
    buffer_.clear();
    state_ = State::NoScheme;
    pointer_ = -1;
    return Step::Continue;
  }
  const SchemeType type = detail::scheme_type(buffer_);
  if (override_) {
    // The Standard returns here leaving the URL as it was; to the setter that is a refusal.
    if (special() != detail::is_special(type)) return Step::Fail;
    if ((url_.has_credentials() || url_.port) && type == SchemeType::File) return Step::Fail;
    if (url_.scheme_type == SchemeType::File && url_.has_host &&
        url_.host_kind == HostKind::Empty) {
      return Step::Fail;
    }
  }
  url_.scheme = std::move(buffer_);
  url_.scheme_type = type;
  buffer_.clear();
  if (override_) {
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
    copy_base_authority();
    state_ = State::Path;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
Parser::Step Parser::special_authority_slashes() {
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
    if ((ch == ':' && !inside_brackets) || ch == '?' || ch == '#' || is_path_slash(ch)) break;
    if (ch == '[') inside_brackets = true;
    if (ch == ']') inside_brackets = false;
  }
  const std::string_view buffer = text.substr(0, end);
  if (end < text.size() && text[end] == ':') {
    if (buffer.empty()) return Step::Fail;
    if (override_ == State::Hostname) return Step::Fail;
    auto parsed = detail::parse_host(buffer, !special());
    if (!parsed) return Step::Fail;
    set_host(std::move(*parsed));
    state_ = State::Port;
    pointer_ += static_cast<std::ptrdiff_t>(end);
    return Step::Continue;
  }
  pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
  if (special() && buffer.empty()) return Step::Fail;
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
    if (value > 65535) return Step::Fail;
  }
  const int ch = end < text.size() ? static_cast<unsigned char>(text[end]) : kEof;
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

// https://url.spec.whatwg.org/#file-state
Parser::Step Parser::file() {
  url_.scheme = "file";
  url_.scheme_type = SchemeType::File;
  set_empty_host();
  const int ch = c();
  if (ch == '/' || ch == '\\') {
    state_ = State::FileSlash;
    return Step::Continue;
  }
  if (base_ == nullptr || base_->scheme_type != SchemeType::File) {
    state_ = State::Path;
    --pointer_;
    return Step::Continue;
  }
  url_.copy_host(*base_);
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
    url_.drop_query();
    if (!detail::starts_with_windows_drive_letter(rest())) {
      shorten_path();
    } else {
      url_.path.clear();
    }
    state_ = State::Path;
    --pointer_;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#file-slash-state
Parser::Step Parser::file_slash() {
  const int ch = c();
  if (ch == '/' || ch == '\\') {
    state_ = State::FileHost;
    return Step::Continue;
  }
  if (base_ != nullptr && base_->scheme_type == SchemeType::File) {
    url_.copy_host(*base_);
    if (!detail::starts_with_windows_drive_letter(rest())) {
      const std::string_view base_path = base_->path;
      const std::string_view first =
          base_path.empty() ? std::string_view{} : base_path.substr(1, base_path.find('/', 1) - 1);
      if (detail::is_normalized_windows_drive_letter(first)) {
        url_.path += '/';
        url_.path += first;
      }
    }
  }
  state_ = State::Path;
  --pointer_;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#file-host-state
Parser::Step Parser::file_host() {
  const std::string_view text = rest();
  std::size_t end = 0;
  while (end < text.size() && text[end] != '/' && text[end] != '\\' && text[end] != '?' &&
         text[end] != '#') {
    ++end;
  }
  const std::string_view buffer = text.substr(0, end);
  pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
  if (!override_ && detail::is_windows_drive_letter(buffer)) {
    // The drive letter is the path's first segment, not a host; the path state goes on with it.
    url_.path += '/';
    segment_start_ = url_.path.size();
    url_.path += buffer;
    state_ = State::Path;
    return Step::Continue;
  }
  if (buffer.empty()) {
    set_empty_host();
    if (override_) return Step::Return;
    state_ = State::PathStart;
    return Step::Continue;
  }
  auto parsed = detail::parse_host(buffer, !special());
  if (!parsed) return Step::Fail;
  if (parsed->serialized == "localhost") {
    set_empty_host();
  } else {
    set_host(std::move(*parsed));
  }
  if (override_) return Step::Return;
  state_ = State::PathStart;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#path-start-state
Parser::Step Parser::path_start() {
  const int ch = c();
  if (special()) {
    state_ = State::Path;
    if (ch != '/' && ch != '\\') --pointer_;
  } else if (!override_ && ch == '?') {
    url_.start_query();
    state_ = State::Query;
  } else if (!override_ && ch == '#') {
    url_.start_fragment();
    state_ = State::Fragment;
  } else if (ch != kEof) {
    state_ = State::Path;
    if (ch != '/') --pointer_;
  } else if (override_ && !url_.has_host) {
    url_.path += '/';
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#path-state
Parser::Step Parser::path() {
  const int ch = c();
  const bool ends_segment =
      ch == kEof || is_path_slash(ch) || (!override_ && (ch == '?' || ch == '#'));
  if (ends_segment) {
    end_path_segment(is_path_slash(ch));
    if (ch == '?') {
      url_.start_query();
      state_ = State::Query;
    } else if (ch == '#') {
      url_.start_fragment();
      state_ = State::Fragment;
    }
    return Step::Continue;
  }
  if (segment_start_ == kNoSegment) {
    url_.path += '/';
    segment_start_ = url_.path.size();
  }
  // The rest of the segment in one sweep; the pointer stops on its last character.
  const std::string_view text = rest();
  std::size_t end = 1;
  while (end < text.size()) {
    const char next = text[end];
    if (next == '/' || (next == '\\' && special()) ||
        (!override_ && (next == '?' || next == '#'))) {
      break;
    }
    ++end;
  }
  detail::percent_encode(text.substr(0, end), detail::kPath, url_.path);
  pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
  return Step::Continue;
}

namespace {

bool is_single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

bool is_double_dot(std::string_view segment) {
  switch (segment.size()) {
    case 2:
      return segment == "..";
    case 4: {
      const bool dot_first = segment[0] == '.' && is_single_dot(segment.substr(1));
      const bool dot_last = segment[3] == '.' && is_single_dot(segment.substr(0, 3));
      return dot_first || dot_last;
    }
    case 6:
      return is_single_dot(segment.substr(0, 3)) && is_single_dot(segment.substr(3));
    default:
      return false;
  }
}

}  // namespace

// The end of a segment in the path state: the segment already sits at the end of path_, so
// dot segments are taken back out rather than never appended.
void Parser::end_path_segment(bool ended_by_slash) {
  std::string& path = url_.path;
  if (segment_start_ == kNoSegment) {
    path += '/';
    segment_start_ = path.size();
  }
  const std::string_view segment = std::string_view(path).substr(segment_start_);
  if (is_double_dot(segment)) {
    path.resize(segment_start_ - 1);
    shorten_path();
    if (!ended_by_slash) path += '/';
  } else if (is_single_dot(segment)) {
    path.resize(segment_start_ - 1);
    if (!ended_by_slash) path += '/';
  } else if (url_.scheme_type == SchemeType::File && segment_start_ == 1 &&
             detail::is_windows_drive_letter(segment)) {
    path[segment_start_ + 1] = ':';
  }
  segment_start_ = kNoSegment;
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void Parser::shorten_path() {
  std::string& path = url_.path;
  if (path.empty()) return;
  const std::size_t last = path.rfind('/');
  if (url_.scheme_type == SchemeType::File && last == 0 &&
      detail::is_normalized_windows_drive_letter(std::string_view(path).substr(1))) {
    return;
  }
  path.resize(last);
}

// https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
Parser::Step Parser::opaque_path() {
  const int ch = c();
  if (ch == '?') {
    url_.start_query();
    state_ = State::Query;
  } else if (ch == '#') {
    url_.start_fragment();
    state_ = State::Fragment;
  } else if (ch == ' ') {
    const int next = at(pointer_ + 1);
    url_.path += (next == '?' || next == '#') ? "%20" : " ";
  } else if (ch != kEof) {
    // Up to the next character that needs a decision, in one sweep.
    const std::string_view text = rest();
    std::size_t end = 1;
    while (end < text.size() && text[end] != '?' && text[end] != '#' && text[end] != ' ') ++end;
    detail::percent_encode(text.substr(0, end), detail::kC0Control, url_.path);
    pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#query-state
// Bytes are encoded as they come: the Standard's buffer is encoded as a whole with the same
// set when it ends, so the result is the same.
Parser::Step Parser::query() {
  const std::string_view text = rest();
  const std::size_t end = override_ ? text.size() : std::min(text.find('#'), text.size());
  detail::percent_encode(text.substr(0, end),
                         special() ? detail::kSpecialQuery : detail::kQuery, url_.query);
  pointer_ += static_cast<std::ptrdiff_t>(end);
  if (end < text.size()) {
    url_.start_fragment();
    state_ = State::Fragment;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#fragment-state
Parser::Step Parser::fragment() {
  detail::percent_encode(rest(), detail::kFragment, url_.fragment);
  pointer_ = size_;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#concept-basic-url-parser
bool run_basic_parser(std::string_view input, const UrlRecord* base, UrlRecord& url,
                      std::optional<State> state_override) {
  if (!state_override) input = detail::trim_c0_control_or_space(input);
  std::string cleaned;
  if (detail::needs_cleaning(input)) {
    cleaned = detail::clean_input(input);
    input = cleaned;
  }
  return Parser(input, base, url, state_override).run();
}

}  // namespace pravela::url
