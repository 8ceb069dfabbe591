/*
 * Keeps a locked set of hidden labels, in which a label that was never marked counts as shown.
 */
#include "navigation/hidden_pages.hpp"

namespace pravela::navigation {

bool HiddenPages::mark(std::string_view label, bool shown) {
  std::lock_guard lock(mutex_);
  if (shown) {
    auto found = hidden_.find(label);
    if (found == hidden_.end()) return false;
    hidden_.erase(found);
    return true;
  }
  // False when the label was already in the set.
  return hidden_.emplace(label).second;
}

bool HiddenPages::is_hidden(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return hidden_.contains(label);
}

}  // namespace pravela::navigation
