// The basic URL parser's state machine. Its states are spread over two files: the scheme and
// authority states in parser.cpp, the file, path, query and fragment states in
// parser_path.cpp.
#pragma once

#include <cstddef>
#include <string>

#include "internal.hpp"

namespace pravela::url {

using detail::EncodeSet;
using detail::SchemeType;
using detail::UrlRecord;

// Walks over input_ with one pointer and writes straight into url_, so a run that fails can leave
// url_ partly changed. With a state override it starts in that state, and the states apply their
// rules for changing an existing URL.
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
  // Continue goes on to the next character, Return ends the run early with success, Fail ends it
  // without.
  enum class Step { Continue, Return, Fail };
  // Outside 0 to 255, so no input byte can equal it; at() casts to unsigned char for the same
  // reason, since a signed 0xFF would be -1.
  static constexpr int kEof = -1;
  static constexpr std::size_t kNoSegment = std::string::npos;

  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < size_ ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
                               : kEof;
  }
  int c() const { return at(pointer_); }
  // The pointer must not be negative here. It can be -1 between two states, but run() steps it to
  // 0 before the next dispatch.
  std::string_view rest() const {  // from the pointer on
    return pointer_ < size_ ? input_.substr(static_cast<std::size_t>(pointer_))
                            : std::string_view{};
  }
  bool remaining_starts_with(char ch) const { return at(pointer_ + 1) == ch; }
  // Answers for the scheme now in url_, so its result can change when a state assigns scheme_type.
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

  // A view only: the text must outlive the parser.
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

}  // namespace pravela::url
