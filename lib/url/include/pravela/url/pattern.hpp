// URL patterns as the permission table writes them ("https://host/*"): each component is a
// literal, a full wildcard, or (for the pathname) a literal prefix followed by "*".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pravela/url/url.hpp"

namespace pravela::url {

class UrlPattern {
 public:
  // Built from a constructor string; nullopt for syntax this subset does not support.
  static std::optional<UrlPattern> parse(std::string_view constructor_string);

  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-test for a URL input.
  bool test(const Url& input) const;

  const std::string& source() const { return source_; }

 private:
  std::string source_;
  // Filled in by the implementation: one matcher per component.
  struct Component {
    bool wildcard = true;
    std::string literal;
    bool prefix_wildcard = false;  // literal followed by "*"
  };
  Component protocol_, username_, password_, hostname_, port_, pathname_, search_, hash_;
  friend class PatternParser;
};

}  // namespace pravela::url
