// Strict argument reading: what a command body may rely on, and the channel's error otherwise.
#include <gtest/gtest.h>

#include <limits>

#include "pravela/shell/plumbing/arguments.hpp"

namespace pravela::shell {
namespace {

// An empty text and a JSON null are accepted just as "{}" is, so a command without arguments still
// parses. Any other JSON value is refused, and so are text after the object, a trailing comma and
// a raw byte that is not UTF-8.
TEST(CommandArguments, AcceptsOnlyOneJsonObject) {
  struct Case {
    std::string_view json;
    bool accepted;
  };
  const Case cases[] = {
      {R"({"a":1})", true},  {"{}", true},           {"", true},
      {"null", true},        {"[]", false},          {"\"x\"", false},
      {"3", false},          {"{", false},           {"{} {}", false},
      {"{\"a\":1,}", false}, {"\"\\ud800\"", false}, {"{\"a\":\"\xff\"}", false},
  };
  for (const Case& c : cases) {
    auto parsed = CommandArguments::parse("notify", c.json);
    EXPECT_EQ(parsed.has_value(), c.accepted) << c.json;
    if (!parsed) {
      // The detail is passed as an empty string, so this pins the command's own prefix and leaves
      // the wording after it free.
      EXPECT_TRUE(parsed.error().text.starts_with(argument_error_text("notify", "")))
          << parsed.error().text;
    }
  }
}

TEST(CommandArguments, RequiredStringIsPresentAndAString) {
  struct Case {
    std::string_view json;
    std::optional<std::string> value;  // nullopt: refused
  };
  // An empty string counts as present. A missing key, a null, another type and a key that differs
  // only in case are all refused.
  const Case cases[] = {
      {R"({"title":"Olá"})", "Olá"},
      {R"({"title":""})", ""},
      {R"({})", std::nullopt},
      {R"({"title":null})", std::nullopt},
      {R"({"title":3})", std::nullopt},
      {R"({"title":["a"]})", std::nullopt},
      {R"({"Title":"a"})", std::nullopt},
  };
  for (const Case& c : cases) {
    auto arguments = CommandArguments::parse("notify", c.json);
    ASSERT_TRUE(arguments) << c.json;
    auto title = arguments->required_string("title");
    // Stops the test on a mismatch, because the branch below dereferences both optionals.
    ASSERT_EQ(title.has_value(), c.value.has_value()) << c.json;
    if (title) {
      EXPECT_EQ(*title, *c.value);
    } else {
      EXPECT_NE(title.error().text.find("notify"), std::string::npos);
      EXPECT_NE(title.error().text.find("title"), std::string::npos);
    }
  }
}

TEST(CommandArguments, OptionalInt64IsAnIntegerLiteralInRangeOrNull) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::string_view json;
    bool accepted;
    std::optional<std::int64_t> value;
  };
  // The answer has two layers: accepted says whether reading succeeded, value whether there was a
  // number. A missing key and a null succeed with nullopt. One past either limit, such as
  // 9223372036854775808, is refused rather than wrapped or rounded, and 2.0 and 1e2 are refused
  // although their values are whole.
  const Case cases[] = {
      {R"({})", true, std::nullopt},
      {R"({"count":null})", true, std::nullopt},
      {R"({"count":0})", true, 0},
      {R"({"count":5})", true, 5},
      {R"({"count":-1})", true, -1},
      {R"({"count":9223372036854775807})", true, kMax},
      {R"({"count":-9223372036854775808})", true, kMin},
      {R"({"count":9223372036854775808})", false, std::nullopt},
      {R"({"count":-9223372036854775809})", false, std::nullopt},
      {R"({"count":2.5})", false, std::nullopt},
      {R"({"count":2.0})", false, std::nullopt},
      {R"({"count":1e2})", false, std::nullopt},
      {R"({"count":"3"})", false, std::nullopt},
      {R"({"count":true})", false, std::nullopt},
      {R"({"count":[1]})", false, std::nullopt},
      {R"({"count":{}})", false, std::nullopt},
  };
  for (const Case& c : cases) {
    auto arguments = CommandArguments::parse("set_badge", c.json);
    ASSERT_TRUE(arguments) << c.json;
    auto count = arguments->optional_int64("count");
    ASSERT_EQ(count.has_value(), c.accepted) << c.json;
    if (count) {
      // The success value is itself an optional, so this also checks that a missing or null count
      // gives nullopt and not 0.
      EXPECT_EQ(*count, c.value) << c.json;
    } else {
      EXPECT_NE(count.error().text.find("set_badge"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pravela::shell
