#include "web/page_documents.hpp"

#include <algorithm>

namespace pravela::shell::windows {

void PageDocuments::document_started() {
  ++generation_;
  if (bound_) {
    retired_.push_front(std::move(*bound_));
    if (retired_.size() > kRemembered) retired_.pop_back();
  }
  bound_.reset();
}

bool PageDocuments::retired(const std::string& token) const {
  return std::ranges::find(retired_, token) != retired_.end();
}

PageDocuments::Standing PageDocuments::hello(const std::string& token) {
  // A late hello of a document that is gone never takes the new document's place.
  if (!bound_ && !retired(token)) bound_ = token;
  return standing(token);
}

PageDocuments::Standing PageDocuments::resume(const std::string& token) {
  // A document back from the cache says so before anything else it does; the one it replaces
  // goes as on any document change.
  if (retired(token) && bound_ != token) {
    std::erase(retired_, token);
    if (bound_) retired_.push_front(std::move(*bound_));
    bound_ = token;
  }
  return standing(token);
}

PageDocuments::Standing PageDocuments::standing(const std::string& token) const {
  if (bound_ == token) return Standing::Current;
  return retired(token) ? Standing::Gone : Standing::Unknown;
}

bool PageDocuments::reaches(std::uint64_t generation, const std::string& token) const {
  return generation == generation_ && bound_ == token;
}

}  // namespace pravela::shell::windows
