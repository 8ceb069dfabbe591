// URL patterns as the permission table writes them ("https://host/*"): a constructor string
// whose components are literal text and "*" wildcards, matched component by component as the
// URL Pattern Standard matches them. Named groups, regular expressions, optional and repeated
// parts are not supported: parse() refuses them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/url/url.hpp"

namespace pravela::url {

class UrlPattern {
 public:
  // Built from a constructor string; nullopt for syntax this subset does not support and for
  // strings the Standard refuses.
  [[nodiscard]] static std::optional<UrlPattern> parse(std::string_view constructor_string);

  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-test for a URL input.
  bool test(const Url& input) const;
  // The same for a text input: a text that is not a URL matches nothing.
  bool test(std::string_view input) const;

  const std::string& source() const { return source_; }

  // Each component's pattern string, as the URLPattern API's getters give it.
  std::string protocol() const { return protocol_.pattern_string(); }
  std::string username() const { return username_.pattern_string(); }
  std::string password() const { return password_.pattern_string(); }
  std::string hostname() const { return hostname_.pattern_string(); }
  std::string port() const { return port_.pattern_string(); }
  std::string pathname() const { return pathname_.pattern_string(); }
  std::string search() const { return search_.pattern_string(); }
  std::string hash() const { return hash_.pattern_string(); }

 private:
  // Canonical literal text and "*" wildcards, in order; a whole-component wildcard is one
  // wildcard part, an empty component has no parts.
  struct Component {
    struct Part {
      bool wildcard = false;
      std::string literal;
    };
    std::vector<Part> parts;

    bool matches(std::string_view value) const;
    std::string pattern_string() const;
  };
  std::string source_;
  Component protocol_, username_, password_, hostname_, port_, pathname_, search_, hash_;
  friend class PatternParser;
};

}  // namespace pravela::url
