// The command channel, driven through the fake shell's page calls: admission first, then the
// shell's commands or the program's handler, and always exactly one answer.
#include <gtest/gtest.h>

#include "pravela/shell/fake/fake_shell.hpp"
#include "pravela/shell/plumbing/arguments.hpp"
#include "support/product_texts_in_tests.hpp"

namespace pravela::shell {
namespace {

using fake::FakeApp;
using fake::FakeAppBuilder;
using fake::FakeCaller;

constexpr std::string_view kPanelPage = "https://pravela.test/panel";

// The same label fills window and webview. The parsed pattern is dereferenced unchecked, so
// callers must pass a valid one.
CommandGrant grant(std::string window, std::string_view pattern) {
  return CommandGrant{.window = window,
                      .webview = window,
                      .local = false,
                      .page = *url::UrlPattern::parse(pattern)};
}

// "unwired" is granted although the program has no branch for it, which keeps a declined command
// apart from a refused one. "open_outside" has no entry at all. Toggling is granted to both
// windows, each for its own host, while printing is granted to main alone.
PermissionTable test_table() {
  PermissionTable table;
  for (const char* command : {"notify", "echo", "explode", "unwired"}) {
    table.allowed[command] = {grant("main", "https://pravela.test/*")};
  }
  table.allowed[std::string(kToggleMaximizeCommand)] = {
      grant("backoffice", "https://backoffice.pravela.test/*"),
      grant("main", "https://pravela.test/*")};
  table.allowed[std::string(kPrintCommand)] = {grant("main", "https://pravela.test/*")};
  return table;
}

// The program side: "notify" reads its arguments strictly, "echo" answers its arguments,
// "explode" throws, anything else is declined.
struct Program {
  // One "command@window" entry for each call that gets as far as the program, such as
  // "notify@main".
  std::vector<std::string> handled;
  std::optional<CommandReply> handle(App&, const CommandCall& call) {
    // Recorded before any branch, so calls that fail, throw or are declined leave their entry too.
    handled.push_back(call.command + "@" + call.window->label());
    if (call.command == "notify") {
      auto title = call.arguments.required_string("title");
      // Hands the argument error back as the command's reply: a title of 3 reaches the page as
      // "error: " followed by the text that names the title.
      if (!title) return failure_of(title);
      if (*title == "fail") return fail("o serviço de notificações não respondeu");
      return std::string("null");
    }
    if (call.command == "echo") return call.arguments.json();
    // The page must see only failed_command_text for the command; "boom" does not appear in the
    // expected answer.
    if (call.command == "explode") throw std::runtime_error("boom");
    // An empty optional means the program declines the command, and the channel then answers with
    // unknown_command_text.
    return std::nullopt;
  }
};

class ChannelTest : public ::testing::Test {
 protected:
  // The handler and the list of UI-thread commands are given to the builder before build, and the
  // windows are made on the app afterwards. Each step is asserted, since the later ones and the
  // tests depend on it.
  void SetUp() override {
    builder.set_command_handler(
        [this](App& app, const CommandCall& call) { return program.handle(app, call); });
    builder.set_ui_thread_commands({"echo"});
    ASSERT_TRUE(builder.build(pravela::test_support::config_with_texts(), test_table()));
    using Window = std::pair<std::string_view, std::string_view>;
    for (auto [label, address] :
         {Window{"main", kPanelPage}, Window{"backoffice", "https://backoffice.pravela.test/"}}) {
      WindowSpec spec;
      spec.label = label;
      spec.initial_url = *url::parse(address);
      ASSERT_TRUE(app().build_window(std::move(spec)));
    }
    // Drops what building the windows recorded, so that tests can compare calls() with exactly the
    // calls they cause.
    app().clear_calls();
  }
  FakeApp& app() { return builder.app(); }

  FakeAppBuilder builder;
  Program program;
};

TEST_F(ChannelTest, EveryCallGetsItsAnswer) {
  struct Case {
    std::string_view name;
    std::string window;
    std::string command;
    std::string arguments;
    FakeCaller caller;
    std::string answer;
    // Tells errors of the program from errors raised before it. A title of 3 and the arguments
    // "[1]" both give an argument error, but only the first has run the handler.
    bool reaches_program;
  };
  const url::Url foreign = *url::parse("https://other.test/panel");
  const url::Url panel = *url::parse(kPanelPage);
  const Case cases[] = {
      {"admitted", "main", "notify", R"({"title":"Oi"})", {}, "null", true},
      {"command's error",
       "main",
       "notify",
       R"({"title":"fail"})",
       {},
       "error: o serviço de notificações não respondeu",
       true},
      {"command's result", "main", "echo", R"({"a":[1,2]})", {}, R"({"a":[1,2]})", true},
      {"argument error read by the command",
       "main",
       "notify",
       R"({"title":3})",
       {},
       "error: " + argument_error_text("notify", "title must be a string"),
       true},
      {"arguments that are no object",
       "main",
       "notify",
       "[1]",
       {},
       "error: " + argument_error_text("notify", "not a JSON object"),
       false},
      {"declined", "main", "unwired", "{}", {}, "error: " + unknown_command_text("unwired"), true},
      {"throwing command",
       "main",
       "explode",
       "{}",
       {},
       "error: " + failed_command_text("explode"),
       true},
      {"not in the table",
       "main",
       "open_outside",
       "{}",
       {},
       "error: " + refusal_text("open_outside"),
       false},
      {"wrong window",
       "backoffice",
       "notify",
       R"({"title":"Oi"})",
       {},
       "error: " + refusal_text("notify"),
       false},
      {"frame inside the page", "main", "notify", R"({"title":"Oi"})",
       FakeCaller{.page = std::nullopt, .top_level = false}, "error: " + refusal_text("notify"),
       false},
      {"document reports a foreign address", "main", "notify", R"({"title":"Oi"})",
       FakeCaller{.page = foreign, .top_level = true}, "error: " + refusal_text("notify"), false},
      {"no such window",
       "popup-0",
       "notify",
       "{}",
       {},
       "error: " + gone_window_text("notify"),
       false},
  };
  for (const Case& c : cases) {
    // All rows share one fixture, so the entries of the row before must go or they would count as
    // this row reaching the program.
    program.handled.clear();
    auto call = app().page_call(c.window, c.command, c.arguments, c.caller);
    // In the task mode the fixture starts with, a call has its answer by the time page_call
    // returns; summary() is compared only once that holds.
    ASSERT_TRUE(call.answered()) << c.name;
    EXPECT_EQ(call.summary(), c.answer) << c.name;
    EXPECT_EQ(!program.handled.empty(), c.reaches_program) << c.name;
  }
}

// The mirror of the table's foreign-address row: here the caller reports the panel page, which the
// grant covers, and it is the window's own address that fails. Either one failing is enough to
// refuse the call.
TEST_F(ChannelTest, TheViewsCommittedAddressMustPassToo) {
  // The window has already committed a foreign page while the old panel document still calls.
  app().window("main")->url = *url::parse("https://other.test/");
  auto call = app().page_call("main", "notify", R"({"title":"Oi"})",
                              FakeCaller{.page = *url::parse(kPanelPage), .top_level = true});
  EXPECT_EQ(call.summary(), "error: " + refusal_text("notify"));
  EXPECT_TRUE(program.handled.empty());
}

// The shell answers these commands itself, so the program's handler records nothing. Two toggles
// bring the window back to where it began, and each acts on the window that called.
TEST_F(ChannelTest, ShellCommandsActOnTheCallingWindow) {
  EXPECT_EQ(app().page_call("backoffice", std::string(kToggleMaximizeCommand)).summary(), "null");
  EXPECT_TRUE(app().window("backoffice")->maximized);
  EXPECT_EQ(app().page_call("backoffice", std::string(kToggleMaximizeCommand)).summary(), "null");
  EXPECT_FALSE(app().window("backoffice")->maximized);
  EXPECT_EQ(app().page_call("main", std::string(kPrintCommand)).summary(), "null");
  EXPECT_EQ(app().page_call("backoffice", std::string(kPrintCommand)).summary(),
            "error: " + refusal_text(kPrintCommand));
  // Three entries for four calls: the print refused to backoffice must leave no trace here.
  EXPECT_EQ(app().calls(),
            (std::vector<std::string>{"backoffice.toggle_maximize()",
                                      "backoffice.toggle_maximize()", "main.print()"}));
  EXPECT_TRUE(program.handled.empty());
}

// With tasks queued, page_call returns before the handler has run. The same call object shows
// "(pending)" first and the answer once run_tasks has run the single task, so it has to be kept
// until then.
TEST_F(ChannelTest, ProgramCommandsRunAsTasksAndAnswerWhenTheyHaveRun) {
  app().set_task_mode(fake::TaskMode::Queued);
  auto call = app().page_call("main", "notify", R"({"title":"Oi"})");
  EXPECT_FALSE(call.answered());
  EXPECT_EQ(call.summary(), "(pending)");
  EXPECT_TRUE(program.handled.empty());
  EXPECT_EQ(app().run_tasks(), 1U);
  EXPECT_EQ(call.summary(), "null");
  EXPECT_EQ(program.handled, std::vector<std::string>{"notify@main"});
  // The channel's tasks are the shell's, not calls of the program.
  EXPECT_TRUE(app().calls().empty());
}

// SetUp names "echo" for the UI thread, so even in queued mode its answer is there on return and
// no task is left waiting.
TEST_F(ChannelTest, CommandsNamedForTheUiThreadAnswerAsTheCallArrives) {
  app().set_task_mode(fake::TaskMode::Queued);
  auto call = app().page_call("main", "echo", R"({"n":1})");
  EXPECT_EQ(call.summary(), R"({"n":1})");
  EXPECT_EQ(app().pending_tasks(), 0U);
  // Admission still comes first: a refused caller reaches no handler on any thread.
  auto refused =
      app().page_call("main", "echo", "{}", FakeCaller{.page = url::parse("https://other.test/")});
  EXPECT_EQ(refused.summary(), "error: " + refusal_text("echo"));
  // Two echo calls were made but there is one entry, so the refused one never got to the handler.
  EXPECT_EQ(program.handled, std::vector<std::string>{"echo@main"});
}

}  // namespace
}  // namespace pravela::shell
