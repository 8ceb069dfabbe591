// Which document of a view the channel is talking to. The host cannot see documents, only
// messages: so it counts the top-level documents the view starts (generations), binds the token
// of the first hello in each, and retires it when the next document starts. A call counts only
// with the current document's token; an answer goes out only while that document is still there.
// Pure, so it is tested without the runtime.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace pravela::shell::windows {

class PageDocuments {
 public:
  // A new top-level document is starting (the view is loading its content).
  void document_started();

  enum class Standing {
    Current,  // the token of the document shown now
    Gone,     // a document that was shown before: nothing reaches it any more
    Unknown,  // a token nobody bound: the current document made it up
  };
  // A hello binds the token when the current document has none yet; a resume binds again the
  // token of a document brought back from the back/forward cache. Answers the token's standing
  // afterwards.
  Standing hello(const std::string& token);
  Standing resume(const std::string& token);
  Standing standing(const std::string& token) const;

  std::uint64_t generation() const { return generation_; }
  // Whether an answer for a call made in `generation` with `token` still reaches its document.
  bool reaches(std::uint64_t generation, const std::string& token) const;

 private:
  static constexpr std::size_t kRemembered = 256;
  bool retired(const std::string& token) const;

  std::uint64_t generation_ = 0;
  std::optional<std::string> bound_;
  std::deque<std::string> retired_;  // the latest first, at most kRemembered
};

}  // namespace pravela::shell::windows
