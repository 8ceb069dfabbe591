/*
 * Prefers the named address and falls back to the top one only when others is None; otherwise the
 * answer is empty.
 */
#include "pravela/shell/rules/page/asking_document.hpp"

namespace pravela::shell {

std::optional<url::Url> asking_document(const std::optional<url::Url>& named,
                                        const std::optional<url::Url>& top, OtherDocuments others) {
  if (named) return named;
  if (others != OtherDocuments::None) return std::nullopt;
  return top;
}

}  // namespace pravela::shell
