// The URL cases the program's own routing depends on: deep links of the application scheme,
// the site addresses and origins that link classification compares, and malformed input.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pravela/url/url.hpp"

namespace pravela::url {
namespace {

struct ParseCase {
  const char* input;
  const char* href;      // nullptr: must fail
  const char* hostname;  // as the parser canonicalized it
  const char* pathname;
  const char* origin;  // serialized; "null" for opaque
};

void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << '"' << c.input << '"';
}

class ParseEdgeCase : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseEdgeCase, ParsesAsTheStandardSays) {
  const ParseCase& c = GetParam();
  const auto url = parse(c.input);
  if (c.href == nullptr) {
    EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
    return;
  }
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), c.href);
  EXPECT_EQ(url->hostname(), c.hostname);
  EXPECT_EQ(url->pathname(), c.pathname);
  EXPECT_EQ(url->origin().serialize(), c.origin);
}

// Deep links: the application scheme is not special, so its host keeps its case, backslashes
// are ordinary path characters, and its own dot segments are resolved while parsing.
INSTANTIATE_TEST_SUITE_P(
    DeepLinks, ParseEdgeCase,
    ::testing::Values(
        ParseCase{"pravela://panel", "pravela://panel", "panel", "", "null"},
        ParseCase{"pravela://panel/", "pravela://panel/", "panel", "/", "null"},
        ParseCase{"pravela://panel/a/b?x=1#y", "pravela://panel/a/b?x=1#y", "panel", "/a/b",
                  "null"},
        ParseCase{"pravela://panel//a", "pravela://panel//a", "panel", "//a", "null"},
        ParseCase{"pravela://panel/../x", "pravela://panel/x", "panel", "/x", "null"},
        ParseCase{"pravela://panel/%2e%2E/x", "pravela://panel/x", "panel", "/x", "null"},
        ParseCase{"pravela://panel/..\\x", "pravela://panel/..\\x", "panel", "/..\\x", "null"},
        ParseCase{"pravela://PANEL/a", "pravela://PANEL/a", "PANEL", "/a", "null"},
        ParseCase{"pravela://panel:8080/a", "pravela://panel:8080/a", "panel", "/a", "null"},
        ParseCase{"pravela://user@panel/a", "pravela://user@panel/a", "panel", "/a", "null"},
        ParseCase{"pravela://user:pw@panel/a", "pravela://user:pw@panel/a", "panel", "/a", "null"},
        ParseCase{"pravela:panel", "pravela:panel", "", "panel", "null"},
        ParseCase{"pravela://pan el/", nullptr, "", "", ""},
        ParseCase{"pravela://panel:99999/", nullptr, "", "", ""}));

// Web addresses as classification sees them: canonical host, default port dropped, user
// information kept out of the origin, backslashes as separators in https paths.
INSTANTIATE_TEST_SUITE_P(
    SiteAddresses, ParseEdgeCase,
    ::testing::Values(
        ParseCase{"https://backoffice.pravela.com.br:443/x/y",
                  "https://backoffice.pravela.com.br/x/y", "backoffice.pravela.com.br", "/x/y",
                  "https://backoffice.pravela.com.br"},
        ParseCase{"HTTPS://BACKOFFICE.Pravela.COM.BR", "https://backoffice.pravela.com.br/",
                  "backoffice.pravela.com.br", "/", "https://backoffice.pravela.com.br"},
        ParseCase{"https://user:pass@backoffice.pravela.com.br/",
                  "https://user:pass@backoffice.pravela.com.br/", "backoffice.pravela.com.br", "/",
                  "https://backoffice.pravela.com.br"},
        ParseCase{"http://backoffice.pravela.com.br/", "http://backoffice.pravela.com.br/",
                  "backoffice.pravela.com.br", "/", "http://backoffice.pravela.com.br"},
        ParseCase{"https://pravela.com.br:8443/panel", "https://pravela.com.br:8443/panel",
                  "pravela.com.br", "/panel", "https://pravela.com.br:8443"},
        ParseCase{"https://pravela.com.br\\panel\\a\\..\\b?q#f",
                  "https://pravela.com.br/panel/b?q#f", "pravela.com.br", "/panel/b",
                  "https://pravela.com.br"},
        ParseCase{"  https://pravela.com.br/pa\tnel\n ", "https://pravela.com.br/panel",
                  "pravela.com.br", "/panel", "https://pravela.com.br"},
        ParseCase{"https://b\xC3\xBC"
                  "cher.de/",
                  "https://xn--bcher-kva.de/", "xn--bcher-kva.de", "/", "https://xn--bcher-kva.de"},
        ParseCase{"https://www.FACEBOOK.com./x", "https://www.facebook.com./x", "www.facebook.com.",
                  "/x", "https://www.facebook.com."},
        ParseCase{"http://0x7F.1:80/", "http://127.0.0.1/", "127.0.0.1", "/", "http://127.0.0.1"},
        ParseCase{"https://[0:0::1]:443/", "https://[::1]/", "[::1]", "/", "https://[::1]"},
        ParseCase{"blob:https://foreign.example/1234", "blob:https://foreign.example/1234", "",
                  "https://foreign.example/1234", "https://foreign.example"},
        ParseCase{"about:blank", "about:blank", "", "blank", "null"},
        ParseCase{"data:text/html,<b>x</b>", "data:text/html,<b>x</b>", "", "text/html,<b>x</b>",
                  "null"},
        ParseCase{"mailto:ana@pravela.com.br", "mailto:ana@pravela.com.br", "",
                  "ana@pravela.com.br", "null"},
        ParseCase{"whatsapp://send?phone=5511", "whatsapp://send?phone=5511", "send", "", "null"},
        ParseCase{"file:///C|/x/../y", "file:///C:/y", "", "/C:/y", "null"},
        ParseCase{"https://", nullptr, "", "", ""},
        ParseCase{"https://user@/x", nullptr, "", "", ""},
        ParseCase{"https://a b.com/", nullptr, "", "", ""},
        ParseCase{"https://xn--a.\xC3\x9F/", nullptr, "", "", ""},
        ParseCase{"https://256.256.256.256/", nullptr, "", "", ""},
        ParseCase{"https://[::1/", nullptr, "", "", ""},
        ParseCase{"/relative/without/base", nullptr, "", "", ""}));

TEST(Origin, TupleOriginsCompareBySchemeHostAndEffectivePort) {
  const auto backoffice = parse("https://backoffice.pravela.com.br")->origin();
  EXPECT_EQ(parse("https://backoffice.pravela.com.br:443/a?b#c")->origin(), backoffice);
  EXPECT_EQ(parse("https://u:p@BACKOFFICE.pravela.com.br/")->origin(), backoffice);
  EXPECT_NE(parse("http://backoffice.pravela.com.br/")->origin(), backoffice);
  EXPECT_NE(parse("https://backoffice.pravela.com.br:8443/")->origin(), backoffice);
  EXPECT_NE(parse("https://pravela.com.br/")->origin(), backoffice);
  EXPECT_EQ(Origin::tuple("https", "backoffice.pravela.com.br", 443), backoffice);
  EXPECT_EQ(backoffice.serialize(), "https://backoffice.pravela.com.br");
}

TEST(Origin, AnOpaqueOriginEqualsOnlyItself) {
  const auto url = parse("data:text/plain,x");
  const Origin first = url->origin();
  const Origin copy = first;
  EXPECT_TRUE(first.is_opaque());
  EXPECT_EQ(first, copy);
  EXPECT_NE(first, url->origin());  // each computation makes a new opaque origin
  EXPECT_NE(first, Origin::tuple("https", "pravela.com.br", std::nullopt));
  EXPECT_EQ(first.serialize(), "null");
}

// The deep-link join: the panel URL's path replaced through the path setter, the deep link's
// query copied, the fragment removed.
TEST(Setters, PathSetterOnHttpsTreatsBackslashesAsSeparators) {
  auto candidate = parse("https://pravela.com.br/panel#top");
  ASSERT_TRUE(candidate->set_pathname("/panel/..\\x"));
  EXPECT_EQ(candidate->pathname(), "/x");
  ASSERT_TRUE(candidate->set_pathname("/panel/a b/%2e%2e/c?d#e"));
  EXPECT_EQ(candidate->pathname(), "/panel/c%3Fd%23e");
  ASSERT_TRUE(candidate->set_search("x=1&y=\xC3\xA9 '"));
  EXPECT_EQ(candidate->search(), "?x=1&y=%C3%A9%20%27");
  ASSERT_TRUE(candidate->set_hash(""));
  EXPECT_EQ(candidate->href(), "https://pravela.com.br/panel/c%3Fd%23e?x=1&y=%C3%A9%20%27");
}

TEST(Setters, EmptyQueryStaysDistinctFromNoQuery) {
  auto url = parse("https://pravela.com.br/panel");
  ASSERT_TRUE(url->set_search("?"));
  EXPECT_EQ(url->query(), std::optional<std::string>(""));
  EXPECT_EQ(url->href(), "https://pravela.com.br/panel?");
  ASSERT_TRUE(url->set_search(""));
  EXPECT_EQ(url->query(), std::nullopt);
  EXPECT_EQ(url->href(), "https://pravela.com.br/panel");
}

TEST(Setters, RefusedValuesLeaveTheUrlAlone) {
  auto opaque = parse("mailto:ana@pravela.com.br");
  EXPECT_FALSE(opaque->set_pathname("/x"));
  EXPECT_FALSE(opaque->set_host("pravela.com.br"));
  EXPECT_EQ(opaque->href(), "mailto:ana@pravela.com.br");

  auto file = parse("file:///tmp/x");
  EXPECT_FALSE(file->set_username("ana"));
  EXPECT_FALSE(file->set_port("8080"));
  EXPECT_EQ(file->href(), "file:///tmp/x");

  auto web = parse("https://pravela.com.br/panel");
  EXPECT_FALSE(web->set_href("not a url"));
  EXPECT_FALSE(web->set_port("99999"));
  EXPECT_FALSE(web->set_hostname("a b"));
  EXPECT_FALSE(web->set_protocol("pravela"));  // special to non-special is refused
  EXPECT_EQ(web->href(), "https://pravela.com.br/panel");
}

TEST(Parse, IllFormedUtf8BecomesReplacementCharacters) {
  const auto url = parse("https://pravela.com.br/\xFF\xC3(?\xE2\x82#\x80");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->pathname(), "/%EF%BF%BD%EF%BF%BD(");
  EXPECT_EQ(url->search(), "?%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#%EF%BF%BD");
  EXPECT_FALSE(parse("https://\xFF.com/").has_value());
}

TEST(Parse, ARelativeReferenceResolvesAgainstTheBase) {
  const auto base = parse("https://pravela.com.br/panel/a/b?q#f");
  EXPECT_EQ(parse("../c", &*base)->href(), "https://pravela.com.br/panel/c");
  EXPECT_EQ(parse("?z", &*base)->href(), "https://pravela.com.br/panel/a/b?z");
  EXPECT_EQ(parse("//backoffice.pravela.com.br", &*base)->href(),
            "https://backoffice.pravela.com.br/");
  EXPECT_EQ(parse("\\\\x\\y", &*base)->href(), "https://x/y");
}

TEST(DomainToAscii, AppliesTheStandardFlags) {
  EXPECT_EQ(domain_to_ascii("B\xC3\xBC"
                            "cher.DE"),
            "xn--bcher-kva.de");
  EXPECT_EQ(domain_to_ascii("fa\xC3\x9F.de"), "xn--fa-hia.de");   // nontransitional
  EXPECT_EQ(domain_to_ascii("\xE1\xBA\x9E.com"), "xn--zca.com");  // newer than ICU 72
  EXPECT_EQ(domain_to_ascii("-x-.a..b"), "-x-.a..b");             // no hyphen/length check
  EXPECT_EQ(domain_to_ascii("xn--a"), "xn--a");                   // ASCII passes as written
  EXPECT_EQ(domain_to_ascii("a\xE2\x80\x8D"
                            "b"),
            std::nullopt);                                    // CheckJoiners
  EXPECT_EQ(domain_to_ascii("a\xD7\x90.com"), std::nullopt);  // CheckBidi
  EXPECT_EQ(domain_to_ascii("a%b"), std::nullopt);            // forbidden code point
  EXPECT_EQ(domain_to_ascii(""), std::nullopt);
}

}  // namespace
}  // namespace pravela::url
