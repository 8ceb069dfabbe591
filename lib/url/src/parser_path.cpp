// The basic URL parser: the file, path, query and fragment states, and its entry point.
#include "parser.hpp"

#include <algorithm>

#include "utf8.hpp"

namespace pravela::url {

// https://url.spec.whatwg.org/#file-state
Parser::Step Parser::file() {
  // Set here because the no scheme state can lead here without copying the base's scheme.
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
    // Input such as "C:/x" names its own drive, so the base's path is dropped whole; otherwise
    // only its last segment goes.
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
    // The base's drive is kept for a path without one: "/x" against "/C:/a/b" gives "/C:" here and
    // "/C:/x" in the end.
    if (!detail::starts_with_windows_drive_letter(rest())) {
      const std::string_view base_path = base_->path;
      // For a base path such as "/C:" find returns npos, and npos - 1 is still long enough to take
      // the rest.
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
  // Compared after parsing, so the serialized host decides and not the spelling in the input.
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
  // Under an override "?" and "#" are part of the segment, so a path setter cannot start a query
  // or fragment.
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

// Each dot may be "." or an escape, so the lengths are 2 for "..", 4 for ".%2e" or "%2E." and 6
// for "%2e%2E".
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
  // No segment was opened, so this one is empty, as in "/a//b" or after a final slash; its "/" is
  // still written.
  if (segment_start_ == kNoSegment) {
    path += '/';
    segment_start_ = path.size();
  }
  // A view into path, so it is not to be used after a resize below.
  const std::string_view segment = std::string_view(path).substr(segment_start_);
  // For "/a/b/.." the first cut leaves "/a/b" and shorten_path leaves "/a". With nothing after it
  // a "/" is added, giving "/a/"; after a slash the next segment brings its own.
  if (is_double_dot(segment)) {
    path.resize(segment_start_ - 1);
    shorten_path();
    if (!ended_by_slash) path += '/';
  } else if (is_single_dot(segment)) {
    path.resize(segment_start_ - 1);
    if (!ended_by_slash) path += '/';
  } else if (url_.scheme_type == SchemeType::File && segment_start_ == 1 &&
             detail::is_windows_drive_letter(segment)) {
    // Turns "C|" into "C:" in place; only the first segment of a file path, at index 1, counts as
    // a drive.
    path[segment_start_ + 1] = ':';
  }
  segment_start_ = kNoSegment;
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void Parser::shorten_path() {
  std::string& path = url_.path;
  if (path.empty()) return;
  // A path made of segments starts with "/", so rfind finds one once the path is known not to be
  // empty. "/a/b" becomes "/a", and "/a" becomes empty.
  const std::size_t last = path.rfind('/');
  // A lone drive letter stays: ".." cannot climb above "/C:".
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
    // Only the space right before "?" or "#" is escaped: of two spaces before a "?", the first
    // stays and the second becomes "%20".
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
  // The min turns npos into the whole text when there is no "#". Under an override a "#" belongs
  // to the query.
  const std::size_t end = override_ ? text.size() : std::min(text.find('#'), text.size());
  detail::percent_encode(text.substr(0, end), special() ? detail::kSpecialQuery : detail::kQuery,
                         url_.query);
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
  // With the pointer at size_ the loop ends after this state, so a further "#" is plain fragment
  // text.
  pointer_ = size_;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#concept-basic-url-parser
bool run_basic_parser(std::string_view input, const UrlRecord* base, UrlRecord& url,
                      std::optional<State> state_override) {
  // Only a whole URL is trimmed here; a setter's value keeps its outer spaces.
  if (!state_override) input = detail::trim_c0_control_or_space(input);
  // Declared outside the block because input may point into it and must stay valid until run()
  // returns. When nothing needs cleaning, no copy is made.
  std::string cleaned;
  if (detail::needs_cleaning(input)) {
    cleaned = detail::clean_input(input);
    input = cleaned;
  }
  return Parser(input, base, url, state_override).run();
}

}  // namespace pravela::url
