// URL patterns: the constructor string split into components, each component into literal
// text and "*" wildcards, the literals canonicalized as the URL parser would write them.
#include "pravela/url/pattern.hpp"

#include "internal.hpp"

namespace pravela::url {

namespace {

constexpr std::string_view kPatternSyntax = "+*?:{}()\\";

bool is_name_start(char c) {
  return detail::is_ascii_alpha(c) || c == '_' || c == '$';
}

// A delimiter between components. The Standard's constructor string parser counts an escaped
// delimiter ("\:") as one too (escaping only takes away a character's pattern meaning), so a
// delimiter is one or two characters long. A ":" that starts a group name is not a delimiter.
struct Delimiter {
  std::size_t position = std::string_view::npos;
  std::size_t length = 0;
  bool found() const { return position != std::string_view::npos; }
  std::size_t end() const { return position + length; }
};

Delimiter find_delimiter(std::string_view text, std::string_view delimiters, bool last = false) {
  Delimiter result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Delimiter here;
    if (text[i] == '\\') {
      if (i + 1 < text.size() && delimiters.find(text[i + 1]) != std::string_view::npos) {
        here = {i, 2};
      }
      ++i;
    } else if (text[i] == ':' && i + 1 < text.size() && is_name_start(text[i + 1])) {
      continue;
    } else if (delimiters.find(text[i]) != std::string_view::npos) {
      here = {i, 1};
    }
    if (!here.found()) continue;
    result = here;
    if (!last) break;
  }
  return result;
}

// A "?" right after an unescaped "*" is a modifier of that wildcard, not the start of a search.
bool is_wildcard_modifier(std::string_view text, std::size_t index) {
  return text[index] == '?' && index > 0 && text[index - 1] == '*' &&
         (index < 2 || text[index - 2] != '\\');
}

enum class Kind { Protocol, Username, Password, Hostname, Port, Pathname, Search, Hash };

// Canonical form of one piece of literal text, as the URL parser writes that component.
std::optional<std::string> canonicalize(Kind kind, std::string_view text, bool special) {
  if (text.empty()) return std::string{};
  std::string out;
  switch (kind) {
    case Kind::Protocol:
      for (char c : text) {
        if (!detail::is_ascii_alpha(c) && !detail::is_ascii_digit(c) && c != '+' && c != '-' &&
            c != '.') {
          return std::nullopt;
        }
        out.push_back(detail::ascii_lower(c));
      }
      return out;
    case Kind::Username:
    case Kind::Password:
      detail::percent_encode(text, detail::kUserinfo, out);
      return out;
    case Kind::Hostname: {
      auto host = detail::parse_host(text, !special);
      if (!host) return std::nullopt;
      return std::move(host->serialized);
    }
    case Kind::Port:
      for (char c : text) {
        if (!detail::is_ascii_digit(c)) return std::nullopt;
      }
      return std::string(text);
    case Kind::Pathname: {
      // As the Standard does: parse the text as a path on a throwaway URL; text that does not
      // start with "/" gets a "/-" in front so that it stays a relative piece of a segment.
      auto dummy = url::parse(special ? "https://dummy.invalid/" : "dummy://dummy.invalid/");
      const bool leading_slash = text.front() == '/';
      std::string value = leading_slash ? std::string(text) : "/-" + std::string(text);
      if (!dummy || !dummy->set_pathname(value)) return std::nullopt;
      out = dummy->pathname();
      if (!leading_slash) out.erase(0, 2);
      return out;
    }
    case Kind::Search:
      detail::percent_encode(text, special ? detail::kSpecialQuery : detail::kQuery, out);
      return out;
    case Kind::Hash:
      detail::percent_encode(text, detail::kFragment, out);
      return out;
  }
  return std::nullopt;
}

}  // namespace

class PatternParser {
 public:
  static std::optional<UrlPattern> parse(std::string_view source);

 private:
  static bool compile(Kind kind, std::string_view text, bool special,
                      UrlPattern::Component& component);
  static bool set(UrlPattern::Component& component, std::string_view text) {
    component.parts.clear();
    if (!text.empty()) component.parts.push_back({false, std::string(text)});
    return true;
  }
};

// Splits a component's text into literal runs and wildcards; refuses any other syntax.
bool PatternParser::compile(Kind kind, std::string_view text, bool special,
                            UrlPattern::Component& component) {
  component.parts.clear();
  std::string literal;
  auto flush = [&]() {
    if (literal.empty()) return true;
    auto canonical = canonicalize(kind, literal, special);
    literal.clear();
    if (!canonical) return false;
    if (!canonical->empty()) component.parts.push_back({false, std::move(*canonical)});
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) return false;
      literal.push_back(text[++i]);
    } else if (c == '*') {
      if (!flush()) return false;
      if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '+')) return false;
      component.parts.push_back({true, {}});
    } else if (c == ':' && i + 1 < text.size() && is_name_start(text[i + 1])) {
      return false;  // a named group
    } else if (c == '(' || c == ')' || c == '{' || c == '}' || c == '?' || c == '+') {
      return false;  // groups and modifiers
    } else {
      literal.push_back(c);
    }
  }
  return flush();
}

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string for the
// "scheme://[user[:password]@]host[:port][/path][?search][#hash]" form.
std::optional<UrlPattern> PatternParser::parse(std::string_view source) {
  UrlPattern pattern;
  pattern.source_ = source;
  const Delimiter colon = find_delimiter(source, ":/?#");
  if (!colon.found() || source[colon.end() - 1] != ':' || source.substr(colon.end(), 2) != "//") {
    return std::nullopt;
  }
  const std::string_view protocol = source.substr(0, colon.position);
  std::string_view rest = source.substr(colon.end() + 2);

  const Delimiter authority_end = find_delimiter(rest, "/?#");
  if (authority_end.found() && is_wildcard_modifier(rest, authority_end.position))
    return std::nullopt;
  std::string_view authority = rest.substr(0, authority_end.position);
  rest = authority_end.found() ? rest.substr(authority_end.position) : std::string_view{};
  if (authority.find('[') != std::string_view::npos) return std::nullopt;  // IPv6 not supported

  if (!compile(Kind::Protocol, protocol, false, pattern.protocol_)) return std::nullopt;
  const bool special = pattern.protocol_.parts.size() == 1 &&
                       !pattern.protocol_.parts[0].wildcard &&
                       detail::is_special(detail::scheme_type(pattern.protocol_.parts[0].literal));

  std::string_view username = "*", password = "*";
  const Delimiter at_sign = find_delimiter(authority, "@", true);
  if (at_sign.found()) {
    const std::string_view userinfo = authority.substr(0, at_sign.position);
    const Delimiter split = find_delimiter(userinfo, ":");
    username = userinfo.substr(0, split.position);
    password = split.found() ? userinfo.substr(split.end()) : "*";
    authority = authority.substr(at_sign.end());
  }
  const Delimiter port_colon = find_delimiter(authority, ":");
  const std::string_view hostname = authority.substr(0, port_colon.position);
  const std::string_view port =
      port_colon.found() ? authority.substr(port_colon.end()) : std::string_view{};
  if (!compile(Kind::Username, username, special, pattern.username_) ||
      !compile(Kind::Password, password, special, pattern.password_) ||
      !compile(Kind::Hostname, hostname, special, pattern.hostname_) ||
      !compile(Kind::Port, port, special, pattern.port_)) {
    return std::nullopt;
  }
  if (hostname.empty()) return std::nullopt;
  // A default port written out is no port, as in a parsed URL.
  const auto default_port =
      detail::default_port(special ? detail::scheme_type(pattern.protocol_.parts[0].literal)
                                   : detail::SchemeType::NotSpecial);
  if (default_port && port == std::to_string(*default_port)) set(pattern.port_, "");

  // The path runs to the first "?" that starts a search (not one that modifies a wildcard).
  const Delimiter path_end = find_delimiter(rest, "?#");
  if (path_end.found() && is_wildcard_modifier(rest, path_end.position)) return std::nullopt;
  const std::string_view pathname = rest.substr(0, path_end.position);
  std::string_view search, hash;
  bool has_search = false, has_hash = false;
  if (path_end.found()) {
    has_search = rest[path_end.end() - 1] == '?';
    rest = rest.substr(path_end.end());
    if (has_search) {
      const Delimiter hash_start = find_delimiter(rest, "#");
      search = rest.substr(0, hash_start.position);
      has_hash = hash_start.found();
      if (has_hash) hash = rest.substr(hash_start.end());
    } else {
      has_hash = true;
      hash = rest;
    }
  }

  // Components left out: before a later one that is given they are empty (the path "/" for a
  // special scheme), after the last one given they are wildcards.
  std::string_view path_text = pathname;
  if (pathname.empty()) path_text = (has_search || has_hash) ? (special ? "/" : "") : "*";
  if (!compile(Kind::Pathname, path_text, special, pattern.pathname_) ||
      !compile(Kind::Search, has_search ? search : (has_hash ? "" : "*"), special,
               pattern.search_) ||
      !compile(Kind::Hash, has_hash ? hash : "*", special, pattern.hash_)) {
    return std::nullopt;
  }
  return pattern;
}

std::optional<UrlPattern> UrlPattern::parse(std::string_view constructor_string) {
  return PatternParser::parse(constructor_string);
}

// Literal runs and wildcards against a whole value: the regular expression the Standard builds
// for such a component is literals joined by "(.*)", anchored at both ends.
bool UrlPattern::Component::matches(std::string_view value) const {
  std::size_t position = 0;
  bool after_wildcard = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    if (part.wildcard) {
      after_wildcard = true;
      continue;
    }
    std::size_t found;
    if (!after_wildcard) {
      if (value.substr(position, part.literal.size()) != part.literal) return false;
      found = position;
    } else if (i + 1 == parts.size()) {
      // The last literal with nothing after it must end the value.
      if (value.size() < position + part.literal.size()) return false;
      found = value.size() - part.literal.size();
      if (value.substr(found) != part.literal) return false;
    } else {
      // Leftmost match is enough: a later wildcard can absorb whatever follows.
      found = value.find(part.literal, position);
      if (found == std::string_view::npos) return false;
    }
    position = found + part.literal.size();
    after_wildcard = false;
  }
  return after_wildcard || position == value.size();
}

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string for literals and wildcards.
std::string UrlPattern::Component::pattern_string() const {
  std::string out;
  for (const Part& part : parts) {
    if (part.wildcard) {
      out.push_back('*');
      continue;
    }
    for (char c : part.literal) {
      if (kPatternSyntax.find(c) != std::string_view::npos) out.push_back('\\');
      out.push_back(c);
    }
  }
  return out;
}

bool UrlPattern::test(const Url& input) const {
  const std::string scheme = input.scheme();
  const auto& query = input.query();
  const auto& fragment = input.fragment();
  return protocol_.matches(scheme) && username_.matches(input.username()) &&
         password_.matches(input.password()) && hostname_.matches(input.hostname()) &&
         port_.matches(input.port()) && pathname_.matches(input.pathname()) &&
         search_.matches(query ? std::string_view(*query) : std::string_view{}) &&
         hash_.matches(fragment ? std::string_view(*fragment) : std::string_view{});
}

bool UrlPattern::test(std::string_view input) const {
  const auto url = url::parse(input);
  return url && test(*url);
}

}  // namespace pravela::url
