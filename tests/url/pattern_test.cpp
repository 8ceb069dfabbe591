// URL patterns: the permission table's "scheme://host/*" form, and the cases of the URL
// Pattern test data that stay inside the supported syntax (literals and "*").
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "pravela/url/pattern.hpp"
#include "wpt_data.hpp"

namespace pravela::url {
namespace {

using nlohmann::json;

// Pins both sides of a site pattern: the spellings of one origin that still match, and the near
// neighbours that must not.
TEST(UrlPattern, SitePatternMatchesEveryHttpsAddressOnTheHostOnly) {
  const auto site = UrlPattern::parse("https://pravela.com.br/*");
  ASSERT_TRUE(site.has_value());
  EXPECT_EQ(site->source(), "https://pravela.com.br/*");
  for (const char* url : {"https://pravela.com.br/", "https://pravela.com.br/panel/a?b=1#c",
                          "https://PRAVELA.com.br:443/panel", "https://u:p@pravela.com.br/x",
                          "https://pravela.com.br"}) {
    EXPECT_TRUE(site->test(std::string_view(url))) << url;
  }
  // The near misses change the scheme, the port or the host, including hosts that merely begin or
  // end with the site's name. The last entry is no URL at all, and test() must answer false for
  // it.
  for (const char* url : {"http://pravela.com.br/", "https://pravela.com.br:8443/",
                          "https://backoffice.pravela.com.br/", "https://pravela.com.br.evil.test/",
                          "https://evilpravela.com.br/", "wss://pravela.com.br/", "not a url"}) {
    EXPECT_FALSE(site->test(std::string_view(url))) << url;
  }
}

// Parts the source leaves out come back as "*", but the port comes back empty, which admits the
// scheme's default port and no other. The host is lowercased even though the source mixes cases.
TEST(UrlPattern, ComponentsGetTheStandardsDefaults) {
  const auto site = UrlPattern::parse("https://Pravela.COM.br/*");
  ASSERT_TRUE(site.has_value());
  EXPECT_EQ(site->protocol(), "https");
  EXPECT_EQ(site->username(), "*");
  EXPECT_EQ(site->password(), "*");
  EXPECT_EQ(site->hostname(), "pravela.com.br");
  EXPECT_EQ(site->port(), "");
  EXPECT_EQ(site->pathname(), "/*");
  EXPECT_EQ(site->search(), "*");
  EXPECT_EQ(site->hash(), "*");
}

TEST(UrlPattern, WildcardsInsideComponents) {
  const auto pattern = UrlPattern::parse("https://*.pravela.test:*/panel/*/edit?id=*");
  ASSERT_TRUE(pattern.has_value());
  // One star may span separators: here "a.b" in the host and "x/y" in the path.
  EXPECT_TRUE(pattern->test(std::string_view("https://a.b.pravela.test:8443/panel/x/y/edit?id=7")));
  // A star also matches nothing: the default port, the empty segment in "/panel//edit" and the
  // empty id all pass.
  EXPECT_TRUE(pattern->test(std::string_view("https://a.pravela.test/panel//edit?id=")));
  // The dot after the first star is a literal, so the bare host does not match.
  EXPECT_FALSE(pattern->test(std::string_view("https://pravela.test/panel/x/edit?id=7")));
  // Components are matched whole: "/more" after the last literal is too much, and below a query
  // that merely contains "id=7" fails because it starts with "x=1".
  EXPECT_FALSE(pattern->test(std::string_view("https://a.pravela.test/panel/x/edit/more?id=7")));
  EXPECT_FALSE(pattern->test(std::string_view("https://a.pravela.test/panel/x/edit?x=1&id=7")));
}

// Groups, names, modifiers and escapes have to be refused at parsing rather than read as literal
// text, and so do sources without a scheme and host.
TEST(UrlPattern, RefusesSyntaxOutsideTheSubset) {
  for (const char* source :
       {"https://pravela.com.br/:page", "https://pravela.com.br/(a|b)",
        "https://{www.}?pravela.com.br/*", "https://pravela.com.br/*?", "https://pravela.com.br/a+",
        "/panel/*", "pravela.com.br/*", "https://[\\:\\:1]/", "https://pravela.com.br/*\\"}) {
    EXPECT_FALSE(UrlPattern::parse(source).has_value()) << source;
  }
}

// ---- urlpatterntestdata.json --------------------------------------------------------------

std::string component(const UrlPattern& pattern, const std::string& name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  // Any other name lands here too, so a misspelt one would quietly be compared with the hash;
  // callers pass the eight component names.
  return pattern.hash();
}

// A case is in scope when its pattern is one constructor string (no base URL, no options) and
// the match input is a URL string; everything else needs the full API.
bool single_string_case(const json& entry) {
  const json& pattern = entry["pattern"];
  // Callers check that "pattern" exists first, because the const operator[] of the JSON library
  // needs the key to be there.
  if (pattern.size() != 1 || !pattern[0].is_string()) return false;
  if (!entry.contains("inputs")) return true;
  const json& inputs = entry["inputs"];
  // The second input, when there is one, is the base URL that the first is resolved against.
  if (inputs.empty() || inputs.size() > 2) return false;
  for (const json& input : inputs) {
    if (!input.is_string()) return false;
  }
  return !(entry.contains("expected_match") && entry["expected_match"].is_string());
}

// Tells a name such as ":page" from a port such as ":8443", whose digit cannot start a name. Any
// byte from 0x80 up counts as a name start, which covers all non-ASCII UTF-8; the cast is needed
// because plain char may be signed.
bool starts_name(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether the pattern is written with literals and "*" only: no groups, names, regular
// expressions, modifiers or escapes. Scope is read from the text and never from whether the
// parser takes it, or a parser that refused too much would shrink its own test.
bool literal_and_wildcard_syntax(std::string_view source) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (std::string_view("(){}\\+").find(c) != std::string_view::npos) return false;
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (c == ':' && starts_name(next)) return false;
    // A "?" right after a star is a modifier; elsewhere, as in "/edit?id=*", it begins the search
    // part and the case stays in scope.
    if (c == '*' && next == '?') return false;
  }
  return true;
}

// Cases inside the subset's syntax that it still cannot serve, keyed "pattern against input",
// with the reason.
const testing::Exceptions kPatternExceptions = {
    {"file:///foo/bar against file:///foo/bar",
     "only the scheme://host form is taken: patterns name sites"},
    {"data: against data:", "only the scheme://host form is taken: patterns name sites"},
};

// Empty when the case passes, else what went wrong.
std::string check_pattern_case(const json& entry, const UrlPattern& pattern) {
  std::string problem;
  const json& expected = entry["expected_obj"];
  const json empty_components = entry.value("exactly_empty_components", json::array());
  // An expected value stated in the data wins, then the list of empty components, and "*" is
  // assumed for the rest. Mismatches are gathered rather than returned at once, so one report
  // shows them all, such as: port is "", expected "8080".
  for (const char* name :
       {"protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"}) {
    std::string want = "*";
    if (expected.contains(name)) {
      want = expected[name].get<std::string>();
    } else if (std::find(empty_components.begin(), empty_components.end(), name) !=
               empty_components.end()) {
      want = "";
    }
    const std::string got = component(pattern, name);
    if (got != want)
      problem += std::string(name) + " is \"" + got + "\", expected \"" + want + "\"; ";
  }
  if (!entry.contains("inputs")) return problem;
  const json& inputs = entry["inputs"];
  // Declared outside the condition because parse() is handed a pointer to it below.
  std::optional<Url> base;
  if (inputs.size() == 2) base = parse(inputs[1].get<std::string>());
  const auto url = parse(inputs[0].get<std::string>(), base ? &*base : nullptr);
  // An input that does not parse counts as no match, which is what a null "expected_match" asks
  // for.
  const bool matched = url && pattern.test(*url);
  const bool should_match = !entry["expected_match"].is_null();
  if (matched != should_match) problem += should_match ? "no match; " : "unexpected match; ";
  return problem;
}

TEST(UrlPatternConformance, UrlPatternTestData) {
  const auto data = testing::load_wpt_file("urlpatterntestdata.json");
  // The helper can skip or fail but cannot leave this test, hence the return, which also keeps
  // *data from being read when empty.
  if (!data) return testing::missing_wpt_data("urlpatterntestdata.json");
  testing::Tally tally("urlpatterntestdata.json");
  int outside = 0;
  for (const json& entry : *data) {
    // The order matters: the key is checked first, then that its single element is a string, and
    // only then is that string read.
    if (!entry.contains("pattern") || !single_string_case(entry) ||
        !literal_and_wildcard_syntax(entry["pattern"][0].get<std::string>())) {
      ++outside;
      continue;
    }
    const std::string source = entry["pattern"][0].get<std::string>();
    const auto pattern = UrlPattern::parse(source);
    const bool must_fail = entry.contains("expected_obj") && entry["expected_obj"] == "error";
    std::string problem;
    // For a pattern that must fail, a refusal is the pass: the problem stays empty and no
    // component is looked at.
    if (must_fail) {
      if (pattern) problem = "accepted a pattern the Standard refuses";
    } else if (!pattern) {
      problem = "refused";
    } else {
      problem = check_pattern_case(entry, *pattern);
    }
    // The name is the key into the exceptions. It leaves out the base URL, so cases that differ
    // only in their base share one entry.
    std::string name = source;
    if (entry.contains("inputs")) name += " against " + entry["inputs"][0].get<std::string>();
    tally.record(name, problem, kPatternExceptions);
  }
  std::printf("urlpatterntestdata.json: %d cases outside the supported subset\n", outside);
  tally.finish();
}

}  // namespace
}  // namespace pravela::url
