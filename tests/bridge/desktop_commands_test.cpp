// The desktop commands as a panel page reaches them: through the channel of the fake shell, with
// this build's permission table, so argument errors are the channel's own.
#include "bridge/desktop_commands.hpp"
#include "support/product_texts_in_tests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/badge_dot.hpp"
#include "bridge/notification_limiter.hpp"
#include "pravela/config/config.hpp"
#include "pravela/config/permission_table.hpp"
#include "pravela/shell/fake/fake_shell.hpp"
#include "pravela/shell/plumbing/channel.hpp"

namespace pravela::bridge {
namespace {

using nlohmann::json;
using shell::fake::FakeApp;
using shell::fake::FakeAppBuilder;
using shell::fake::FakeNotification;

// Each test gets a fresh fake app with the real command handler and one main window on the panel
// page. Tests call commands as that page would and then read what the fake recorded. Inside this
// unnamed namespace the name means this fixture and not the bridge's own DesktopCommands, so the
// tests take command names from the single command types.
class DesktopCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limiter and the handler are given to the builder, so both have to be in place before the
    // build.
    builder.state().manage(limiter);
    builder.set_command_handler(run_desktop_command);
    ASSERT_TRUE(builder.build(pravela::test_support::config_with_texts(),
                              config::permission_table()));
    shell::WindowSpec spec;
    // The label and the page are the ones that the permission table's grants cover. With another
    // label or page the calls would be refused before reaching a command.
    spec.label = std::string(config::kMainWindowLabel);
    spec.initial_url = *url::parse(config::kPanelUrl);
    ASSERT_TRUE(app().build_window(std::move(spec)));
    // Tests count the calls made on the window, so whatever building it recorded must not be among
    // them.
    app().clear_calls();
  }
  FakeApp& app() { return builder.app(); }
  // The page's call and the channel's answer: "null" or "error: <text>".
  std::string call(std::string_view command, const json& arguments) {
    // The literal "main" here and in the tests has to equal kMainWindowLabel, under which SetUp
    // built the window.
    shell::fake::FakePageCall answer =
        app().page_call("main", std::string(command), arguments.dump());
    // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(answer.answered()) << command << " " << arguments.dump();
    return answer.summary();
  }
  std::optional<shell::RgbaImage>& overlay() { return app().window("main")->overlay; }

  // Time stands still unless a test moves it.
  NotificationLimiter::Clock::time_point now{std::chrono::hours(1)};
  // The clock reads the fixture's time point at each call, so a test moves the limiter's time by
  // changing `now`. The time point is declared first and therefore has its value before the
  // limiter is made.
  std::shared_ptr<NotificationLimiter> limiter =
      std::make_shared<NotificationLimiter>([this] { return now; });
  // Declared last and so destroyed first, while the limiter and the time it reads still exist.
  FakeAppBuilder builder;
};

TEST_F(DesktopCommands, OpenOutsideOpensWebAndOutsideSchemesInTheirNormalizedForm) {
  struct Case {
    std::string url;
    std::string opened;
  };
  // Scheme and host come out in lower case, surrounding white space is dropped, and a space inside
  // becomes %20.
  const std::vector<Case> cases = {
      {"https://elsewhere.test/artigo?x=1", "https://elsewhere.test/artigo?x=1"},
      {"HTTPS://Elsewhere.TEST/a b", "https://elsewhere.test/a%20b"},
      {"  \thttp://elsewhere.test/x \n", "http://elsewhere.test/x"},
      {"mailto:contato@elsewhere.test?subject=Oi", "mailto:contato@elsewhere.test?subject=Oi"},
      {"tel:+551130000000", "tel:+551130000000"},
      {"SMS:+551130000000", "sms:+551130000000"},
      {"whatsapp://send?phone=55 11", "whatsapp://send?phone=55%2011"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(OpenOutsideCommand::name, {{"url", c.url}}), "null") << c.url;
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(app().opened().empty()) << c.url;
    EXPECT_EQ(app().opened().back(), c.opened) << c.url;
  }
  // One opening for each case: a second opening of the same address would pass the check of back()
  // but not this one.
  EXPECT_EQ(app().opened().size(), cases.size());
}

TEST_F(DesktopCommands, OpenOutsideRefusesOtherSchemesAndInvalidAddressesWithoutOpening) {
  struct Case {
    std::string url;
    std::string error;
  };
  // The message ends with the scheme as parsed, in lower case and with its colon, so
  // "JavaScript:alert(1)" is reported as "javascript:".
  const std::string scheme = "error: o app não abre endereços ";
  const std::string invalid = "error: endereço inválido";
  // The first group parses but has a scheme that is not opened. The second does not parse at all,
  // and a relative address such as "/panel/pedidos" belongs there because there is no base to
  // resolve it against.
  const std::vector<Case> cases = {
      {"ftp://elsewhere.test/arquivo", scheme + "ftp:"},
      {"JavaScript:alert(1)", scheme + "javascript:"},
      {"file:///etc/passwd", scheme + "file:"},
      {"data:text/html,oi", scheme + "data:"},
      {"pravela://panel/pedidos", scheme + "pravela:"},
      {"mailtox:a@b.test", scheme + "mailtox:"},
      // The mail program would attach the named file: refused as the scheme would be.
      {"mailto:suporte@pravela.test?attach=/etc/passwd", scheme + "mailto:"},
      {"/panel/pedidos", invalid},
      {"elsewhere.test", invalid},
      {"", invalid},
      {"   ", invalid},
      {"https://", invalid},
      {"http://[::1/", invalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(OpenOutsideCommand::name, {{"url", c.url}}), c.error) << c.url;
  }
  // Checked once after all the cases, since the list of openings keeps growing through a test.
  EXPECT_TRUE(app().opened().empty());
}

TEST_F(DesktopCommands, FailuresOfTheFacilitiesAndTheWindowReachThePageAsTheirOwnText) {
  // A failure set this way stays in force for later calls, as the two badge calls at the end show.
  app().fail("app.open_with_default_handler", "nenhum programa abre https");
  app().fail("app.show_notification", "o serviço de notificações não respondeu");
  app().fail("main.set_overlay_icon", "a janela não aceitou o ícone");
  EXPECT_EQ(call(OpenOutsideCommand::name, {{"url", "https://elsewhere.test/"}}),
            "error: nenhum programa abre https");
  EXPECT_EQ(call(NotifyCommand::name, {{"title", "t"}, {"body", "b"}}),
            "error: o serviço de notificações não respondeu");
  EXPECT_EQ(call(SetBadgeCommand::name, {{"count", 2}}), "error: a janela não aceitou o ícone");
  // Clearing the badge uses the same window operation as setting it, so it meets the same failure.
  EXPECT_EQ(call(SetBadgeCommand::name, {{"count", 0}}), "error: a janela não aceitou o ícone");
}

TEST_F(DesktopCommands, NotifyCutsTitleAndBodyToScalarValuesWithoutEllipsis) {
  // The bytes are spelled out so that the count of code points does not depend on how an editor or
  // compiler treats the source text.
  const std::string grin = "\xF0\x9F\x98\x80";   // U+1F600, one scalar value
  const std::string thumb = "\xF0\x9F\x91\x8D";  // U+1F44D
  const std::string tone = "\xF0\x9F\x8F\xBD";   // U+1F3FD, a skin tone modifier
  const std::string accented = "e\xCC\x81";      // e + combining acute: two values
  auto times = [](const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
  };
  struct Case {
    std::string title, body;
    FakeNotification shown;
  };
  // The limits are 120 values for the title and 400 for the body, tried at the limit and one past
  // it. With 119 letters, the thumb is value 120 and stays while the skin tone is value 121 and
  // goes. In the same way "e" stays and its accent goes. The 130 two-byte letters are cut to 120
  // letters, which are 240 bytes.
  const std::vector<Case> cases = {
      {"Novo pedido", "", {"Novo pedido", ""}},
      {times("a", 120), times("b", 400), {times("a", 120), times("b", 400)}},
      {times("a", 121), times("b", 401), {times("a", 120), times("b", 400)}},
      // An emoji of one code point counts as one, in four bytes and two UTF-16 units.
      {times(grin, 121), times(grin, 400) + "x", {times(grin, 120), times(grin, 400)}},
      // An emoji of two code points straddling the limit keeps its first code point only.
      {times("a", 119) + thumb + tone,
       times("b", 399) + thumb + tone,
       {times("a", 119) + thumb, times("b", 399) + thumb}},
      {times("a", 119) + accented, "", {times("a", 119) + "e", ""}},
      {times("\xC3\xA7", 130), "", {times("\xC3\xA7", 120), ""}},
  };
  // The clock stands still here, so all the cases must fit in the limiter's one burst. There are
  // seven, and the burst is ten; beyond that, calls would be refused for a reason this test is not
  // about.
  for (const Case& c : cases) {
    EXPECT_EQ(call(NotifyCommand::name, {{"title", c.title}, {"body", c.body}}), "null");
    ASSERT_FALSE(app().notifications().empty());
    EXPECT_EQ(app().notifications().back(), c.shown) << c.title;
  }
  EXPECT_EQ(app().notifications().size(), cases.size());
}

// With the clock standing still the limiter gives nothing back, so exactly one burst is shown and
// the remaining calls get the refusal text.
TEST_F(DesktopCommands, NotifyFloodIsHeldBackAndThePageIsToldWhichWereNotShown) {
  const std::string refused = "error: " + std::string(kTooManyNotificationsText);
  std::vector<std::string> answers;
  for (int i = 0; i < 1000; ++i) {
    answers.push_back(
        call(NotifyCommand::name, {{"title", "n" + std::to_string(i)}, {"body", ""}}));
  }
  const auto shown = static_cast<std::size_t>(std::ranges::count(answers, "null"));
  EXPECT_EQ(shown, NotificationLimiter::kBurst);
  // std::ranges::count gives a signed number, hence the cast. The shown and the refused must make
  // up all 1000, which leaves no room for a third kind of answer.
  EXPECT_EQ(std::ranges::count(answers, refused), 1000 - static_cast<long>(shown));
  ASSERT_EQ(app().notifications().size(), shown);
  // The first ones are shown, in order: the page's earliest news is not the one lost.
  EXPECT_EQ(app().notifications().front(), (FakeNotification{"n0", ""}));
  // "n9" is the tenth title, so this line has to change together with kBurst.
  EXPECT_EQ(app().notifications().back(), (FakeNotification{"n9", ""}));

  // One spacing gives back room for one notification: the next call is shown and the one right
  // after it is refused.
  now += NotificationLimiter::kSpacing;
  EXPECT_EQ(call(NotifyCommand::name, {{"title", "depois"}, {"body", ""}}), "null");
  EXPECT_EQ(call(NotifyCommand::name, {{"title", "logo depois"}, {"body", ""}}), refused);
}

TEST_F(DesktopCommands, SetBadgeClearsForZeroAndShowsTheSameDotForEveryOtherCount) {
  const shell::RgbaImage dot = draw_badge_dot();
  // The order matters, because the overlay is carried from one case to the next: zeros follow
  // shown dots, and one zero follows another. A null count and a missing count both show the dot,
  // as do negative numbers and both ends of the 64-bit range. Only 0 clears it.
  const std::vector<std::pair<json, bool>> cases = {
      {{{"count", 5}}, true},         {{{"count", 0}}, false},      {{{"count", 0}}, false},
      {{{"count", 500}}, true},       {{{"count", 1}}, true},       {{{"count", -1}}, true},
      {{{"count", 0}}, false},        {{{"count", nullptr}}, true}, {{{"count", 0}}, false},
      {json::object(), true},         {{{"count", 0}}, false},      {{{"count", INT64_MAX}}, true},
      {{{"count", INT64_MIN}}, true},
  };
  for (const auto& [arguments, shown] : cases) {
    EXPECT_EQ(call(SetBadgeCommand::name, arguments), "null") << arguments.dump();
    if (shown) {
      // Asserted first, since the next line reads the value inside the optional.
      ASSERT_TRUE(overlay().has_value()) << arguments.dump();
      EXPECT_EQ(*overlay(), dot) << arguments.dump();
    } else {
      EXPECT_FALSE(overlay().has_value()) << arguments.dump();
    }
  }
  // Drawn afresh each time, the dot replaced by itself and the clear repeated all the same.
  EXPECT_EQ(app().calls_on("main").size(), cases.size());
}

TEST_F(DesktopCommands, BadlyTypedArgumentsAreTheChannelsErrorAndNoBodyRuns) {
  // The first value is null, which a text argument does not accept although a badge count does.
  // Array and object are named outright because nlohmann's plain braces would choose between the
  // two by their contents.
  const std::vector<json> not_text = {
      json(), 3, 2.5, 1e3, true, json::array({"x"}), json::object({{"x", "y"}})};
  struct Case {
    std::string_view command;
    std::string arguments;
  };
  // Starts with the calls that lack a required text; the loops below add the calls that have it
  // with the wrong type.
  std::vector<Case> cases = {{OpenOutsideCommand::name, "{}"},
                             {NotifyCommand::name, R"({"body":"b"})"},
                             {NotifyCommand::name, R"({"title":"t"})"}};
  for (const json& value : not_text) {
    // Only one argument is wrong in each of these three calls, so the error can come from no
    // other.
    cases.push_back({OpenOutsideCommand::name, json{{"url", value}}.dump()});
    cases.push_back({NotifyCommand::name, json{{"title", value}, {"body", "b"}}.dump()});
    cases.push_back({NotifyCommand::name, json{{"title", "t"}, {"body", value}}.dump()});
  }
  // Written by hand: the literals as a page's JSON encoding produces them.
  for (const char* count : {"2.5", "2.0", "1e3", "1E2", "\"3\"", "true", "[1]", "{\"n\":1}",
                            "9223372036854775808", "-9223372036854775809"}) {
    // The text is joined by hand because going through a json value would lose the spelling: 1e3
    // would be dumped as 1000.0. "2.0" and "1e3" are refused although their values are whole. The
    // two long numbers lie one past either end of the signed 64-bit range.
    cases.push_back({SetBadgeCommand::name, std::string("{\"count\":") + count + "}"});
  }
  for (const Case& c : cases) {
    shell::fake::FakePageCall answer = app().page_call("main", std::string(c.command), c.arguments);
    ASSERT_TRUE(answer.answered());
    // Has to be fatal: error() below may be read only when the reply holds no value.
    ASSERT_FALSE(answer.reply().has_value()) << c.command << " " << c.arguments;
    // With an empty detail, argument_error_text gives the beginning that such errors for this
    // command share, so the wording of the detail is left open.
    EXPECT_TRUE(answer.reply().error().text.starts_with(shell::argument_error_text(c.command, "")))
        << answer.reply().error().text;
  }
  // These checks show that no command's own work was started, for any of the cases above.
  EXPECT_TRUE(app().opened().empty());
  EXPECT_TRUE(app().notifications().empty());
  EXPECT_TRUE(app().calls_on("main").empty());
  EXPECT_FALSE(overlay().has_value());
}

TEST_F(DesktopCommands, OtherNamesAreDeclinedWithoutDoingAnything) {
  // The arguments hold what all three commands ask for. A name matched by mistake would find its
  // arguments in order and leave a trace in the fake.
  auto arguments = shell::CommandArguments::parse("x", R"({"url":"https://elsewhere.test/",
      "title":"t","body":"b","count":1})");
  ASSERT_TRUE(arguments);
  // Near misses in letter case, spacing and word separators, then an empty and an unrelated name:
  // a name has to match exactly.
  for (const char* name : {"Notify", "NOTIFY", "notify ", " notify", "open-outside", "openOutside",
                           "set_badge\n", "setBadge", "", "print"}) {
    shell::CommandCall call{name, *arguments, app().find_window("main")};
    // The handler is called directly, not through the channel. An empty result means that the
    // command is not one of its own, which differs from an answer that holds an error.
    EXPECT_FALSE(run_desktop_command(app(), call).has_value()) << name;
  }
  EXPECT_TRUE(app().calls().empty());
  EXPECT_TRUE(app().opened().empty());
  EXPECT_TRUE(app().notifications().empty());
}

}  // namespace
}  // namespace pravela::bridge
