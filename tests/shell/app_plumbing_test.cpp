// What both back-ends share around their loops and window tables: the builder's assembly, the
// facility list, the setup hook with launches held until it succeeds, the exit request, the
// window bookkeeping and the listener's close request.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pravela/shell/fake/fake_shell.hpp"
#include "pravela/shell/plumbing/app_assembly.hpp"
#include "pravela/shell/plumbing/app_lifecycle.hpp"
#include "pravela/shell/plumbing/window_entries.hpp"
#include "pravela/shell/rules/window/window_specs.hpp"
#include "support/product_texts_in_tests.hpp"

namespace pravela::shell {
namespace {

using fake::FakeApp;

TEST(Facilities, OneOfEachKindIsAccepted) {
  std::vector<Facility> facilities{SingleInstanceGuard{}, DeepLinkComponent{},
                                   WindowPlacementComponent{}, OpenerFacility{},
                                   NotificationFacility{}};
  EXPECT_TRUE(check_facilities(facilities));
}

// The two openers are separated by another facility, so a check that compared only neighbours
// would miss the repeat.
TEST(Facilities, AKindInstalledTwiceIsRefusedByName) {
  Status checked = check_facilities({OpenerFacility{}, DeepLinkComponent{}, OpenerFacility{}});
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text, "the opener facility is installed twice");
}

// The using-declaration makes take_assembly callable from the tests, which exercise the assembly
// directly. build() only fills in the override and reports failure if it is ever reached.
class TestBuilder final : public AssemblingBuilder {
 public:
  using AssemblingBuilder::AssemblingBuilder;
  using AssemblingBuilder::take_assembly;
  Result<std::unique_ptr<Runner>> build(const ShellConfig&, PermissionTable) override {
    return fail("not built here");
  }
};

TEST(AssemblingBuilder, HandsOverWhatWasSetOnce) {
  TestBuilder builder({"prog", "--flag"});
  builder.install(OpenerFacility{});
  builder.set_setup([](App&) -> Status { return fail("from the hook"); });
  // The texts are required: an empty ShellConfig is refused before any assembly is handed over, as
  // the next test shows.
  const ShellConfig config = pravela::test_support::config_with_texts();
  Result<AppAssembly> first = builder.take_assembly(config);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->argv, (std::vector<std::string>{"prog", "--flag"}));
  ASSERT_EQ(first->facilities.size(), 1u);
  FakeApp app;
  // Running the hook that was handed over and reading its own error text proves that it is the one
  // installed above, not an empty default.
  EXPECT_EQ(first->setup(app).error().text, "from the hook");
  // The same builder and the same config are refused the second time, because the first call
  // already took the parts away.
  Result<AppAssembly> second = builder.take_assembly(config);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, "the application is already built");
}

TEST(AssemblingBuilder, AProgramThatGivesNoTextsCannotStart) {
  TestBuilder builder({"prog"});
  Result<AppAssembly> taken = builder.take_assembly(ShellConfig{});
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().text, "the program gave the shell no texts to show");
}

TEST(LoopRunner, RunsTheLoopOnce) {
  FakeApp app;
  int runs = 0;
  // The loop would answer 99 on a second run. Getting 1 instead, with the counter still at 1,
  // shows that the second run() never entered the loop.
  LoopRunner runner(app, [&] { return ++runs == 1 ? 7 : 99; });
  EXPECT_EQ(runner.run(), 7);
  EXPECT_EQ(runner.run(), 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(&runner.app(), &app);
}

TEST(AppLifecycle, TheFirstExitRequestDecidesTheCode) {
  AppLifecycle lifecycle;
  EXPECT_FALSE(lifecycle.exit_requested());
  EXPECT_TRUE(lifecycle.request_exit(3));
  // A later request returns false and changes nothing: the code stays 3, although 0 was asked for
  // last.
  EXPECT_FALSE(lifecycle.request_exit(0));
  EXPECT_TRUE(lifecycle.exit_requested());
  EXPECT_EQ(lifecycle.exit_code(), 3);
}

TEST(AppLifecycle, LaunchesWaitForTheSetupHookInOrder) {
  AppLifecycle lifecycle;
  FakeApp app;
  std::vector<std::string> heard;
  // Delivered before the setup hook has run, so both are held. run_setup calls the hook first and
  // then releases them in arrival order, while the third, delivered after success, runs at once.
  lifecycle.deliver([&] { heard.push_back("first"); });
  lifecycle.deliver([&] { heard.push_back("second"); });
  EXPECT_TRUE(heard.empty());
  lifecycle.run_setup(app, [&](App&) -> Status {
    heard.push_back("setup");
    return {};
  });
  lifecycle.deliver([&] { heard.push_back("third"); });
  EXPECT_EQ(heard, (std::vector<std::string>{"setup", "first", "second", "third"}));
  EXPECT_FALSE(lifecycle.setup_failed());
  // The exit code is optional; empty means that nobody asked the application to exit.
  EXPECT_FALSE(app.exit_code());
}

struct SetupFailureCase {
  const char* name;
  SetupHook hook;
  // The part of the message after "Failed to setup app: ", without the line break.
  std::string reported;
};

// GoogleTest finds this overload through the parameter's namespace, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const SetupFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class SetupFailure : public ::testing::TestWithParam<SetupFailureCase> {};

TEST_P(SetupFailure, EndsWithCodeOneAndDropsTheHeldLaunches) {
  AppLifecycle lifecycle;
  FakeApp app;
  bool launched = false;
  lifecycle.deliver([&] { launched = true; });
  // The capture must start before run_setup, which writes the message, and it lasts until
  // GetCapturedStderr below ends it.
  testing::internal::CaptureStderr();
  lifecycle.run_setup(app, GetParam().hook);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to setup app: " + GetParam().reported + "\n");
  EXPECT_TRUE(lifecycle.setup_failed());
  // The failed setup asks the application to exit with 1. This fake is not connected to the
  // lifecycle, so the next step records the exit there by hand.
  EXPECT_EQ(app.exit_code(), 1);
  ignore(lifecycle.request_exit(1));  // what the back-end's exit does
  // Shares its flag with the launch held before setup, so the final check covers both: the held
  // one was dropped and the late one is not run.
  lifecycle.deliver([&] { launched = true; });
  EXPECT_FALSE(launched);
}

// A returned error is reported as it stands, a standard exception gets the prefix "the setup hook:
// " before its text, and a thrown value of any other type has no text to offer, so a fixed
// sentence stands in.
INSTANTIATE_TEST_SUITE_P(
    Hooks, SetupFailure,
    ::testing::Values(
        SetupFailureCase{"Failed", [](App&) -> Status { return fail("no panel"); }, "no panel"},
        SetupFailureCase{"Threw", [](App&) -> Status { throw std::runtime_error("broken state"); },
                         "the setup hook: broken state"},
        SetupFailureCase{"ThrewNothingKnown", [](App&) -> Status { throw 42; },
                         "the setup hook failed"}));

TEST(AppLifecycle, NothingRunsAfterAnEarlyExit) {
  AppLifecycle lifecycle;
  FakeApp app;
  bool ran = false;
  // The exit comes before the setup, so neither the hook nor a launch delivered afterwards may
  // run; one flag watches both.
  ASSERT_TRUE(lifecycle.request_exit(0));
  lifecycle.run_setup(app, [&](App&) -> Status {
    ran = true;
    return {};
  });
  lifecycle.deliver([&] { ran = true; });
  EXPECT_FALSE(ran);
}

// A window table and its smallest entry, as the back-ends shape theirs.
struct TestTable;
struct TestContext {
  App* app = nullptr;
  WindowListener window_listener;
};
// The two pointers lead back into the owning table and do not own anything, so a table must stay
// where it is once it has entries.
struct TestEntry {
  TestTable* table = nullptr;
  TestContext* context = nullptr;
  std::string label;
  CloseRequest close;
};

struct TestTable {
  WindowEntries<TestEntry> entries;
  TestContext context;
  FakeApp app;
  // Gives nullptr for a label that is unknown or already taken out, which lets a caller notice
  // that a window went away during a callback.
  TestEntry* entry(std::string_view label) const { return entries.find(label); }
  UiThread* ui() const { return nullptr; }
  // The listener is handed a window: the fake application's, made on first use.
  std::shared_ptr<Window> handle(const std::string& label) {
    // Repeated requests for one label return the same fake window. A spec with nothing but a label
    // is enough for the fake to build one.
    if (std::shared_ptr<Window> found = app.find_window(label)) return found;
    WindowSpec spec;
    spec.label = label;
    return *app.build_window(std::move(spec));
  }

  // Fills in the back pointers before the entry goes into the table. The table owns the entry, and
  // the returned reference is good until the entry is taken out. The context's app pointer is not
  // set here; tests that call request_close set it themselves.
  TestEntry& add(std::string label) {
    auto made = std::make_unique<TestEntry>();
    made->table = this;
    made->context = &context;
    made->label = std::move(label);
    return entries.keep(std::move(made));
  }
};

TEST(WindowEntries, KeepsFindsAndForgetsByLabel) {
  WindowEntries<TestEntry> entries;
  auto made = std::make_unique<TestEntry>();
  made->label = "main";
  TestEntry& kept = entries.keep(std::move(made));
  EXPECT_EQ(entries.find("main"), &kept);
  EXPECT_TRUE(entries.has_label("main"));
  EXPECT_EQ(entries.labels(), std::vector<std::string>{"main"});
  // take() passes ownership to the caller. The entry therefore still lives here and its address
  // can be compared, although the table no longer finds it.
  std::unique_ptr<TestEntry> gone = entries.take("main");
  EXPECT_EQ(gone.get(), &kept);
  EXPECT_EQ(entries.find("main"), nullptr);
  EXPECT_FALSE(entries.has_label("main"));
  EXPECT_TRUE(entries.empty());
  // Taking a label that is already gone yields a null pointer rather than an error.
  EXPECT_EQ(entries.take("main"), nullptr);
}

TEST(WindowEntries, PopupLabelsSkipThoseInUse) {
  WindowEntries<TestEntry> entries;
  auto made = std::make_unique<TestEntry>();
  made->label = "shell-popup-1";
  entries.keep(std::move(made));
  // 0 is free and is given out. No entry is made for it, yet the next call does not offer it
  // again: the count has moved on, passes over 1 because that label is in use, and arrives at 2.
  EXPECT_EQ(entries.next_popup_label(), "shell-popup-0");
  EXPECT_EQ(entries.next_popup_label(), "shell-popup-2");
}

struct CloseCase {
  const char* name;
  bool cancel;
  // The listener removes the window's entry while its own close request is still being answered.
  bool destroy;
  CloseAnswer expected;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
  *out << c.name;
}

class CloseRequestTable : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseRequestTable, TheListenerDecides) {
  const CloseCase& c = GetParam();
  TestTable table;
  table.context.app = &table.app;
  std::vector<WindowEventKind> heard;
  table.context.window_listener = [&](App&, Window&, const WindowEvent& event) {
    heard.push_back(event.kind);
    // A failed ASSERT inside the lambda leaves only the lambda, so the checks after request_close
    // still run.
    ASSERT_TRUE(event.cancel_close);
    if (c.cancel) {
      EXPECT_TRUE(event.cancel_close());
    }
    // The returned owner is discarded, which frees the entry at once. After the listener returns,
    // request_close may not touch the entry it was given without looking it up again.
    if (c.destroy) ignore(table.entries.take("main"));
  };
  TestEntry& entry = table.add("main");
  EXPECT_EQ(request_close(entry), c.expected);
  // The list has exactly one element, so a second event for the same request would fail the test.
  EXPECT_EQ(heard, std::vector<WindowEventKind>{WindowEventKind::CloseRequested});
  // Looks the entry up by label because the reference from add() dangles in the case where the
  // listener destroyed it. Where the entry survives, the pending mark must be down again, whatever
  // the answer was.
  if (TestEntry* still = table.entry("main")) {
    EXPECT_FALSE(still->close.pending);
  }
}

// Close is the answer only when the listener neither cancelled nor removed the window. In the last
// case nobody cancelled, but nothing is left to close, so the answer is Keep.
INSTANTIATE_TEST_SUITE_P(Answers, CloseRequestTable,
                         ::testing::Values(CloseCase{"Closes", false, false, CloseAnswer::Close},
                                           CloseCase{"Cancelled", true, false, CloseAnswer::Keep},
                                           CloseCase{"WindowGoneMeanwhile", false, true,
                                                     CloseAnswer::Keep}));

TEST(WindowEvents, CancellingOutsideACloseRequestIsRefused) {
  TestTable table;
  table.context.app = &table.app;
  // Holds a copy of the event's cancel function beyond the callback, so that it can be called when
  // it no longer applies.
  std::function<Status()> kept_cancel;
  table.context.window_listener = [&](App&, Window&, const WindowEvent& event) {
    kept_cancel = event.cancel_close;
  };
  TestEntry& entry = table.add("main");
  EXPECT_EQ(request_close(entry), CloseAnswer::Close);
  ASSERT_TRUE(kept_cancel);
  // The request was answered on return from request_close, so a late cancel is an error and not a
  // silent success.
  Status late = kept_cancel();
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().text, "window main has no close request");
  // Now the entry itself is freed. The kept function must notice this and report it, not reach
  // into the old entry.
  ignore(table.entries.take("main"));
  EXPECT_EQ(kept_cancel().error().text, "window main is gone");
}

struct SpecCase {
  const char* name;
  WindowSpec spec;
  // True when the window answers a page's request for a new window. This changes the rules: a
  // foreign environment becomes acceptable and page scripts become forbidden.
  bool serves_request;
  std::string refusal;  // empty: accepted
};

void PrintTo(const SpecCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowSpecTable : public ::testing::TestWithParam<SpecCase> {};

TEST_P(WindowSpecTable, RefusesWhatNoBackEndCanBuild) {
  const SpecCase& c = GetParam();
  Status checked = check_window_spec(c.spec, c.serves_request);
  if (c.refusal.empty()) {
    // The streamed text is evaluated only if the check fails, so error() is not called on a
    // successful status.
    EXPECT_TRUE(checked) << checked.error().text;
  } else {
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().text, c.refusal);
  }
}

// Stands for an environment that is not of the shell's own type, which is all that
// check_window_spec has to recognise.
struct OtherEnvironment final : WebViewEnvironment {};

// This and the helpers below take a spec by value and return the changed copy, so they nest:
// with_scripts(with_environment(spec_of("p"))) carries both changes.
WindowSpec spec_of(std::string label) {
  WindowSpec spec;
  spec.label = std::move(label);
  return spec;
}

WindowSpec with_scripts(WindowSpec spec) {
  spec.document_start_scripts = {"1;"};
  return spec;
}

// Used with 0 by 10: a single zero side is enough for the refusal, even though the other side is
// valid.
WindowSpec with_size(WindowSpec spec, LogicalSize size) {
  spec.inner_size = size;
  return spec;
}

WindowSpec with_environment(WindowSpec spec) {
  spec.environment = std::make_shared<OtherEnvironment>();
  return spec;
}

// The rows work in pairs. The same spec p with a foreign environment is refused with false and
// accepted with true, so the flag alone decides; adding one script to the accepted spec turns it
// back into a refusal.
INSTANTIATE_TEST_SUITE_P(
    Specs, WindowSpecTable,
    ::testing::Values(SpecCase{"Plain", spec_of("main"), false, ""},
                      SpecCase{"NoLabel", spec_of(""), false, "a window needs a label"},
                      SpecCase{"ForeignEnvironment", with_environment(spec_of("p")), false,
                               "window p: the web-view environment is not the shell's"},
                      SpecCase{"PopupWithScripts", with_scripts(with_environment(spec_of("p"))),
                               true,
                               "window p serves a new-window request and cannot have page scripts"},
                      SpecCase{"PopupWithoutScripts", with_environment(spec_of("p")), true, ""},
                      SpecCase{"ZeroWidth", with_size(spec_of("main"), {0, 10}), false,
                               "window main: an inner size needs a width and a height"}));

TEST(DefaultPopup, IsAVisibleBlankPopupOfTheRequest) {
  auto environment = std::make_shared<OtherEnvironment>();
  WindowSpec spec = default_popup_spec("shell-popup-0", environment);
  EXPECT_EQ(spec.label, "shell-popup-0");
  EXPECT_EQ(spec.initial_url.href(), "about:blank");
  EXPECT_TRUE(spec.visible);
  EXPECT_FALSE(spec.shell_handles_dropped_files);
  EXPECT_EQ(spec.environment, environment);
  // Has to pass true: with this foreign environment the same spec would be refused as an ordinary
  // window.
  EXPECT_TRUE(check_window_spec(spec, true));
  ASSERT_TRUE(spec.on_title);
  FakeApp app;
  // The title callback is given a window with another label, so the logged "titled." prefix proves
  // that it acts on the window passed in and not on one it remembered from its spec.
  WindowSpec shown = spec_of("titled");
  Result<std::shared_ptr<Window>> window = app.build_window(shown);
  ASSERT_TRUE(window);
  spec.on_title(**window, "Página");
  EXPECT_EQ(app.calls().back(), "titled.set_title(Página)");
}

// Each action answers with the entry it ran on and its own name.
CommandReply drag_action(TestEntry& entry) {
  return entry.label + ":drag";
}
CommandReply maximize_action(TestEntry& entry) {
  return entry.label + ":maximize";
}
CommandReply print_action(TestEntry& entry) {
  return entry.label + ":print";
}

TEST(WindowCommands, EachRunsItsOwnActionOnTheCallersEntry) {
  TestTable table;
  table.add("main");
  const WindowCommandActions<TestEntry> actions{
      .start_dragging = drag_action, .toggle_maximize = maximize_action, .print = print_action};
  struct Row {
    const char* command;
    const char* label;
    // An empty optional means that the command is not the shell's, which is different from a
    // refusal: a refusal is an answer and has a text.
    std::optional<std::string> answer;  // the action's answer, or the refusal's text
    bool ran = true;
  };
  // Names must match exactly. A trailing space or capital letters are enough to make a command
  // foreign to the shell; nothing is trimmed or folded.
  const Row rows[] = {
      {"window.start_dragging", "main", "main:drag"},
      {"window.toggle_maximize", "main", "main:maximize"},
      {"webview.print", "main", "main:print"},
      // Not the shell's: the program's handler decides.
      {"app.quit", "main", std::nullopt},
      {"window.print", "main", std::nullopt},
      {"webview.print ", "main", std::nullopt},
      {"WEBVIEW.PRINT", "main", std::nullopt},
      {"", "main", std::nullopt},
      {"webview.print", "other", "command webview.print: the calling window is gone", false},
  };
  for (const Row& row : rows) {
    PageCall call;
    call.command = row.command;
    call.window_label = row.label;
    std::optional<CommandReply> got = run_window_command(table, call, actions);
    // Stops the test on a mismatch, so the answer can be dereferenced below once the empty results
    // have been skipped.
    ASSERT_EQ(got.has_value(), row.answer.has_value()) << row.command;
    if (!got) continue;
    EXPECT_EQ(got->has_value(), row.ran) << row.command;
    EXPECT_EQ(got->has_value() ? got->value() : got->error().text, *row.answer) << row.command;
  }
}

TEST(WindowCommands, ACommandWithoutItsActionIsRefusedNotRunAsAnother) {
  TestTable table;
  TestEntry& entry = table.add("main");
  // The print action is left out and stays empty. It must be reported by name, not called and not
  // replaced by one of the two that are set.
  const WindowCommandActions<TestEntry> no_print{.start_dragging = drag_action,
                                                 .toggle_maximize = maximize_action};
  PageCall call;
  call.command = "webview.print";
  call.window_label = "main";
  std::optional<CommandReply> refused = run_window_command(table, call, no_print);
  // Two layers are checked: the outer optional is filled, so the shell did claim the command, and
  // the reply inside it is a failure. An empty optional would have left the command to the
  // program's handler.
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error().text, "command webview.print does not exist");

  // A value the shell has no command for reaches no action, printing least of all.
  const WindowCommandActions<TestEntry> all{
      .start_dragging = drag_action, .toggle_maximize = maximize_action, .print = print_action};
  // Calls the inner step directly with a value no command name is needed for; "window.x" serves
  // only as the name in the refusal.
  CommandReply stray = run_window_action(all, static_cast<WindowCommand>(3), entry, "window.x");
  ASSERT_FALSE(stray);
  EXPECT_EQ(stray.error().text, "command window.x does not exist");
}

}  // namespace
}  // namespace pravela::shell
