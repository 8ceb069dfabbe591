// The WebView2 glue against small doubles of the event arguments it reads: navigation, new
// windows, downloads and page calls run without the runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com_doubles.hpp"
#include "common/wide.hpp"
#include "pravela/shell/plumbing/permissions.hpp"
#include "web/channel_protocol.hpp"
#include "web/download_glue.hpp"
#include "web/navigation_glue.hpp"
#include "web/new_window_request.hpp"
#include "web/page_calls.hpp"
#include "web/permission_glue.hpp"

namespace pravela::shell::windows {
namespace {

using testing::DownloadStarting;
using testing::NavigationStarting;
using testing::NewWindowRequested;
using testing::WebMessageReceived;
namespace fs = std::filesystem;

// --- navigation -----------------------------------------------------------------------------

struct NavigationCase {
  // Also becomes the test's suffix through the generator lambda, and GoogleTest takes just
  // letters, digits and underscores there, so a new row needs a unique name without spaces.
  const char* name;
  const wchar_t* uri;
  BOOL user;
  BOOL redirected;
  // What the hook would answer if it were asked. In rows where the hook is not asked it is set
  // against the expected result, so a decision wrongly taken from the hook would show.
  bool hook_allows;
  bool asked;      // the hook heard of it
  bool cancelled;  // the page stays
};

// The row's name, not a dump of its pointers (see pieces_test.cpp).
void PrintTo(const NavigationCase& row, std::ostream* out) {
  *out << row.name;
}

// Empty, since the rows carry all the data. The rows run as the suite Rows/Navigation; the plain
// TESTs below that reuse the name Navigation form a suite of their own and do not derive from this
// class.
class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, AsksTheHookOnceAndCarriesItsAnswerOut) {
  const NavigationCase& row = GetParam();
  NavigationStarting args;
  args.uri = row.uri;
  args.user = row.user;
  args.redirected = row.redirected;
  // Fresh for each row, so no redirect can match an address approved earlier: RedirectRouted has
  // to reach the hook.
  ApprovedAddress approved;
  std::vector<std::string> asked;
  NavigationHook hook = [&](const url::Url& target) {
    asked.push_back(target.href());
    return row.hook_allows ? NavigationAnswer::Proceed : NavigationAnswer::Cancel;
  };
  bool went = decide_navigation(&args, approved, hook);
  EXPECT_EQ(!asked.empty(), row.asked);
  EXPECT_EQ(went, !row.cancelled);
  // The double leaves cancel unset until the glue writes it. Reading unset as FALSE lets an
  // allowed navigation pass whether the glue writes FALSE or nothing at all.
  EXPECT_EQ(args.cancel.value_or(FALSE) == TRUE, row.cancelled);
}

// The unasked rows prove the bypass by contradiction. AboutBlankLetThrough has a hook that would
// cancel, yet the navigation goes on; FileRefused has one that would proceed, yet it is cancelled.
INSTANTIATE_TEST_SUITE_P(
    Rows, Navigation,
    ::testing::Values(
        NavigationCase{"LinkAllowed", L"https://panel.test/a", TRUE, FALSE, true, true, false},
        NavigationCase{"LinkRouted", L"https://backoffice.test/", TRUE, FALSE, false, true, true},
        // A script's navigation has no later stage on WebView2: it is asked at its start.
        NavigationCase{"ScriptRouted", L"https://backoffice.test/", FALSE, FALSE, false, true,
                       true},
        NavigationCase{"RedirectRouted", L"https://foreign.test/", FALSE, TRUE, false, true, true},
        NavigationCase{"MailtoAsked", L"mailto:a@b.test", TRUE, FALSE, false, true, true},
        NavigationCase{"AboutBlankLetThrough", L"about:blank", FALSE, FALSE, false, false, false},
        // A dropped file must not replace the page, hook or not.
        NavigationCase{"FileRefused", L"file:///C:/x.pdf", TRUE, FALSE, true, false, true},
        NavigationCase{"UnparsableRefused", L"https://exa mple.test/", TRUE, FALSE, true, false,
                       true}),
    [](const auto& row) { return std::string(row.param.name); });

// The three events share one ApprovedAddress, which carries the hook's consent from one to the
// next. The first asks about /a (count 1), the redirect to /a finds it approved (still 1), and the
// redirect to /b does not match and asks again (count 2). The order of the calls matters.
TEST(Navigation, ARedirectToTheApprovedAddressIsNotAskedAgain) {
  ApprovedAddress approved;
  int asked = 0;
  NavigationHook hook = [&](const url::Url&) {
    ++asked;
    return NavigationAnswer::Proceed;
  };
  NavigationStarting first;
  first.uri = L"https://panel.test/a";
  first.user = TRUE;
  ASSERT_TRUE(decide_navigation(&first, approved, hook));
  NavigationStarting redirect;
  redirect.uri = L"https://panel.test/a";
  redirect.redirected = TRUE;
  EXPECT_TRUE(decide_navigation(&redirect, approved, hook));
  NavigationStarting elsewhere;
  elsewhere.uri = L"https://panel.test/b";
  elsewhere.redirected = TRUE;
  EXPECT_TRUE(decide_navigation(&elsewhere, approved, hook));
  EXPECT_EQ(asked, 2);  // the first and the redirect to another address
}

// The real caller is a COM event callback, which an exception must not leave. The glue has to turn
// the throw into a refusal, both in its return value and in the event arguments.
TEST(Navigation, AHookThatThrowsCancels) {
  NavigationStarting args;
  args.uri = L"https://panel.test/";
  args.user = TRUE;
  ApprovedAddress approved;
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not convert to the hook's type.
  NavigationHook hook = [](const url::Url&) -> NavigationAnswer {
    throw std::runtime_error("boom");
  };
  EXPECT_FALSE(decide_navigation(&args, approved, hook));
  // Compares the optional itself, so a cancel that was never written fails here too.
  EXPECT_EQ(args.cancel, TRUE);
}

// --- new windows ----------------------------------------------------------------------------

TEST(NewWindow, ReadsOnlyTheFeaturesThePageGave) {
  NewWindowRequested args;
  args.uri = L"https://panel.test/pop";
  // The has_ flags decide what counts, not the numbers beside them. With has_size set and
  // has_position unset, 400 by 300 is read and the left of 10 is not.
  args.features.has_size = TRUE;
  args.features.width = 400;
  args.features.height = 300;
  args.features.left = 10;  // no position given: ignored
  std::optional<NewWindowAsked> asked = read_new_window(&args);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->target.href(), "https://panel.test/pop");
  EXPECT_EQ(asked->inner_size, (LogicalSize{400, 300}));
  EXPECT_FALSE(asked->position);

  // The same arguments with the flags swapped: 400 and 300 are still in place and must now be
  // ignored, while the left of 10 set earlier starts to count and joins the new top to give {10,
  // 20}.
  args.features.has_size = FALSE;
  args.features.has_position = TRUE;
  args.features.top = 20;
  asked = read_new_window(&args);
  ASSERT_TRUE(asked);
  EXPECT_FALSE(asked->inner_size);
  EXPECT_EQ(asked->position, (LogicalPosition{10, 20}));
}

// The target and the opener lie on different hosts, so taking one for the other would show. An
// opener that is not named stays empty instead of falling back to some other address.
TEST(NewWindow, TheOpeningFrameIsReadNotThePageAroundIt) {
  NewWindowRequested args;
  args.uri = L"https://elsewhere.test/janela";
  std::optional<NewWindowAsked> asked = read_new_window(&args);
  ASSERT_TRUE(asked);
  EXPECT_FALSE(asked->opened_by);  // the runtime named no frame
  args.opener_frame = L"https://foreign.test/frame-child";
  asked = read_new_window(&args);
  ASSERT_TRUE(asked);
  ASSERT_TRUE(asked->opened_by);
  EXPECT_EQ(asked->opened_by->href(), "https://foreign.test/frame-child");
}

TEST(NewWindow, AnEmptyAddressAsksForABlankWindowAndABadOneForNone) {
  NewWindowRequested blank;
  std::optional<NewWindowAsked> asked = read_new_window(&blank);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->target.href(), "about:blank");
  // A separate double, because an address that is present but cannot be parsed is another case
  // than an absent one: it yields no request at all, not about:blank.
  NewWindowRequested bad;
  bad.uri = L"https://exa mple.test/";
  EXPECT_FALSE(read_new_window(&bad));
}

// The request holds the event open with a deferral taken at construction and completed once. The
// inner block ends the request's life before the last checks, so a completion count of 1 also
// shows that the destructor does not complete a second time after serve().
TEST(NewWindow, ServingGivesTheViewThenCompletesOnce) {
  NewWindowRequested args;
  auto* view = reinterpret_cast<ICoreWebView2*>(&args);  // only compared, never called
  {
    NewWindowRequest request(&args);
    EXPECT_EQ(args.deferrals_taken, 1);
    // Claiming reserves the request without finishing it: the deferral is still pending
    // afterwards, and it is serve() that completes it.
    EXPECT_TRUE(request.claim());
    EXPECT_FALSE(request.claim());  // one window serves a request
    EXPECT_EQ(args.deferral.completions, 0);
    request.serve(view);
    // Once served, the request is closed, so this second serve and the deny after it must change
    // nothing: the view stays set and the count stays at 1.
    request.serve(view);
    request.deny();
    EXPECT_FALSE(request.open());
  }
  EXPECT_EQ(args.new_window, view);
  EXPECT_EQ(args.handled, TRUE);
  EXPECT_EQ(args.deferral.completions, 1);
}

// Here the destructor is the only thing that can settle the event. Without its completion the
// deferral would stay pending and the page's request would hang.
TEST(NewWindow, ARequestLeftOpenIsDeniedWithoutTheViewsDefaultWindow) {
  NewWindowRequested args;
  { NewWindowRequest request(&args); }
  EXPECT_EQ(args.new_window, nullptr);
  // Handled: the web view must not open a window of its own that the shell does not know.
  EXPECT_EQ(args.handled, TRUE);
  EXPECT_EQ(args.deferral.completions, 1);
}

TEST(NewWindow, AViewThatIsNotThereDeniesTheRequest) {
  NewWindowRequested args;
  NewWindowRequest request(&args);
  ASSERT_TRUE(request.claim());
  request.serve(nullptr);
  EXPECT_EQ(args.new_window, nullptr);
  EXPECT_EQ(args.handled, TRUE);
  // The request is still alive at this point, so the single completion comes from serve(nullptr)
  // itself and not from the destructor.
  EXPECT_EQ(args.deferral.completions, 1);
}

// --- downloads ------------------------------------------------------------------------------

class Downloads : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run in parallel out of each other's files,
  // and the removal clears what a killed run with the same id may have left. The folder is not
  // created here: tests that do not make it themselves rely on start_download to do so.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder = fs::path(temp) / ("pravela-downloads-" + std::to_string(GetCurrentProcessId()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The proposed path lies in a folder other than the test's own, so a result inside the test's
  // folder shows that just the file name was taken from the proposal.
  static void offer(DownloadStarting& args, const std::wstring& name) {
    args.operation.uri = L"https://panel.test/files/" + name;
    args.proposed = L"C:\\Users\\someone\\Downloads\\" + name;
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened also reads as
    // empty text, so existence needs a check of its own.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder;
};

// The name report.pdf is taken, so the free name is report (1).pdf. The existing file must keep
// its content, the arguments must carry the new path, and the hook must hear that same path in
// UTF-8 instead of the one the web view proposed.
TEST_F(Downloads, TheShellChoosesAFreeNameAndReservesIt) {
  fs::create_directories(folder);
  std::ofstream(folder / "report.pdf") << "the user's own file";
  DownloadStarting args;
  offer(args, L"report.pdf");
  std::vector<DownloadEvent> heard;
  DownloadHook hook = [&](DownloadEvent& event) {
    // Copied, because the hook receives the event by reference and the checks run after the call
    // has ended.
    heard.push_back(event);
    return DownloadAnswer::Accept;
  };
  std::optional<StartedDownload> started = start_download(&args, hook, folder.wstring());
  ASSERT_TRUE(started);
  const fs::path expected = folder / "report (1).pdf";
  EXPECT_EQ(args.result_path, expected.wstring());
  EXPECT_EQ(args.handled, TRUE);
  EXPECT_FALSE(args.cancel);
  EXPECT_TRUE(fs::exists(expected));  // reserved before the web view writes
  EXPECT_EQ(read(folder / "report.pdf"), "the user's own file");
  ASSERT_EQ(heard.size(), 1u);
  const auto& requested = std::get<DownloadRequested>(heard[0]);
  EXPECT_EQ(requested.source.href(), "https://panel.test/files/report.pdf");
  EXPECT_EQ(requested.destination, to_utf8(expected.wstring()));
}

// On Windows a colon in a name can address an alternate data stream, CON and NUL are device names
// even with an extension, and a question mark is a wildcard. The rows share one folder, so their
// saved names must differ or a later row would get a numbered name.
TEST_F(Downloads, NamesWindowsCannotHoldAsOnePlainFileAreMadeSafe) {
  struct Row {
    const wchar_t* suggested;
    const wchar_t* saved;
  };
  for (const Row& row : {Row{L"a:b.txt", L"a_b.txt"}, Row{L"CON.txt", L"_CON.txt"},
                         Row{L"nul", L"_nul"}, Row{L"what?.pdf", L"what_.pdf"}}) {
    DownloadStarting args;
    offer(args, row.suggested);
    // An empty hook stands for no listener: the download still starts and is given its path.
    std::optional<StartedDownload> started = start_download(&args, {}, folder.wstring());
    ASSERT_TRUE(started) << to_utf8(row.suggested);
    EXPECT_EQ(args.result_path, (folder / row.saved).wstring()) << to_utf8(row.suggested);
  }
}

// After a refusal the arguments must hold a cancel and no path, and the disk no placeholder, or
// refused downloads would leave empty files behind.
TEST_F(Downloads, AHookThatRefusesCancelsAndReservesNothing) {
  DownloadStarting args;
  offer(args, L"x.bin");
  std::optional<StartedDownload> started = start_download(
      &args, [](DownloadEvent&) { return DownloadAnswer::Refuse; }, folder.wstring());
  EXPECT_FALSE(started);
  EXPECT_EQ(args.cancel, TRUE);
  EXPECT_FALSE(args.result_path);
  EXPECT_FALSE(fs::exists(folder / "x.bin"));
}

// The events are heard in the order request, end, request, end, so indexes 1 and 3 below are the
// two ends. Both downloads have their file reserved at the start; what differs is the state passed
// to finish_download.
TEST_F(Downloads, TheEndIsToldOnceWithThePathOrAsAFailure) {
  std::vector<DownloadEvent> heard;
  DownloadHook hook = [&](DownloadEvent& event) {
    heard.push_back(event);
    return DownloadAnswer::Accept;
  };
  DownloadStarting done;
  offer(done, L"done.txt");
  std::optional<StartedDownload> finished = start_download(&done, hook, folder.wstring());
  ASSERT_TRUE(finished);
  // Plays the web view's part by writing into the reserved file. The temporary stream closes at
  // the end of the statement, so the bytes are on disk before the end is reported.
  std::ofstream(fs::path(finished->path)) << "bytes";
  finish_download(*finished, COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED, hook);

  DownloadStarting broken;
  offer(broken, L"broken.txt");
  std::optional<StartedDownload> interrupted = start_download(&broken, hook, folder.wstring());
  ASSERT_TRUE(interrupted);
  finish_download(*interrupted, COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED, hook);

  ASSERT_EQ(heard.size(), 4u);  // two requests, two ends
  const auto& success = std::get<DownloadFinished>(heard[1]);
  EXPECT_TRUE(success.success);
  EXPECT_EQ(success.path, to_utf8((folder / "done.txt").wstring()));
  const auto& failure = std::get<DownloadFinished>(heard[3]);
  EXPECT_FALSE(failure.success);
  EXPECT_FALSE(failure.path);
  // The empty file reserved for it goes with it; the finished one stays.
  EXPECT_FALSE(fs::exists(folder / "broken.txt"));
  EXPECT_EQ(read(folder / "done.txt"), "bytes");
}

// --- page calls -----------------------------------------------------------------------------

struct Answered {
  // Together with the token it names the document an answer is meant for; PageDocuments::reaches
  // takes the pair.
  std::uint64_t generation;
  std::string token;
  std::string json;
};

// Plays the window around the page-call glue: messages go in through post(), accepted calls land
// in calls, and answers in answers. GoogleTest builds a new fixture for each test, so the lists
// start empty.
class PageCalls : public ::testing::Test {
 protected:
  PageCalls() {
    site.label = "main";
    site.channel_window = true;
    // The site keeps pointers into the fixture, so a test can change committed or documents
    // between two messages and the next message sees the change.
    site.committed = &committed;
    site.documents = &documents;
    site.receive = [this](PageCall call, ReplySink reply) {
      calls.push_back(std::move(call));
      // Kept instead of run at once, so a test chooses when the command answers, even after the
      // document has been replaced.
      sinks.push_back(std::move(reply));
    };
    site.answer = [this](std::uint64_t generation, const std::string& token,
                         const std::string& json) {
      answers.push_back({generation, token, json});
    };
  }

  void post(const std::string& json, const std::wstring& source = L"https://panel.test/panel") {
    WebMessageReceived args;
    args.json = to_wide(json);
    args.source = source;
    receive_web_message(site, &args);
  }
  // Pastes its values into the JSON without escaping, so the token and command must hold no quotes
  // or backslashes. The args field is a string that itself contains JSON, which is why it arrives
  // as the text {} and not as an object.
  static std::string call(const std::string& token, int id, const std::string& command) {
    return R"({"kind":"call","token":")" + token + R"(","id":)" + std::to_string(id) +
           R"(,"command":")" + command + R"(","args":"{}"})";
  }

  std::optional<url::Url> committed = url::parse("https://panel.test/panel");
  PageDocuments documents;
  PageCallSite site;
  std::vector<PageCall> calls;
  std::vector<ReplySink> sinks;
  std::vector<Answered> answers;
};

// The order is part of the protocol: the document starts, its hello binds the token t1, and then
// calls with that token pass. Running the kept sink wraps the command's result with the token and
// id 7 of the call it belongs to.
TEST_F(PageCalls, TheCurrentDocumentsCallReachesTheChannelAsATopLevelCall) {
  documents.document_started();
  post(R"({"kind":"hello","token":"t1"})");
  post(call("t1", 7, "notify"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, "notify");
  EXPECT_EQ(calls[0].arguments_json, "{}");
  EXPECT_EQ(calls[0].window_label, "main");
  EXPECT_TRUE(calls[0].top_level);
  EXPECT_EQ(calls[0].page.href(), "https://panel.test/panel");
  EXPECT_EQ(calls[0].committed_page, committed);
  sinks[0](CommandReply("null"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].token, "t1");
  EXPECT_EQ(answers[0].generation, documents.generation());
  EXPECT_EQ(answers[0].json, channel_reply("t1", 7, CommandReply("null")));
}

// The second document_started() retires the token old, and the hello with new binds the current
// document. The messages after it fail for different reasons: a retired token, an unknown token,
// missing call fields, and JSON that is not an object.
TEST_F(PageCalls, CallsOfOtherDocumentsNeverReachTheChannel) {
  documents.document_started();
  post(R"({"kind":"hello","token":"old"})");
  documents.document_started();
  post(R"({"kind":"hello","token":"old"})");  // a late hello of the gone document binds nothing
  post(R"({"kind":"hello","token":"new"})");
  post(call("old", 1, "notify"));            // gone
  post(call("made-up", 2, "notify"));        // nobody's
  post(R"({"kind":"call","token":"new"})");  // not a call
  post("[1,2]");
  EXPECT_TRUE(calls.empty());
  // Such messages are dropped silently; no answer goes out for a token that is not the current
  // document's.
  EXPECT_TRUE(answers.empty());
  // A valid call still gets through afterwards, which shows that the empty lists above come from
  // refusals and not from a channel that stopped working.
  post(call("new", 3, "notify"));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PageCalls, PopupsHaveNoChannel) {
  site.channel_window = false;
  documents.document_started();
  post(R"({"kind":"hello","token":"t"})");
  post(call("t", 1, "notify"));
  EXPECT_TRUE(calls.empty());
  // Unknown means that the hello itself was ignored: the token was never bound, so it is not just
  // the call that was turned away.
  EXPECT_EQ(documents.standing("t"), PageDocuments::Standing::Unknown);
}

// The token is bound, so unlike a call from another document this one has somewhere to send its
// refusal. The answer carries id 4, which lets the page match the error to its call.
TEST_F(PageCalls, WithoutACommittedAddressTheCallIsRefusedAndAnswered) {
  committed.reset();
  documents.document_started();
  post(R"({"kind":"hello","token":"t"})");
  post(call("t", 4, "notify"));
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].json, channel_reply("t", 4, fail(refusal_text("notify"))));
}

// The sink outlives the document that called. It still passes its answer on, so the answer count
// is 1, and the check against the current document has to come later in the path.
TEST_F(PageCalls, AnAnswerAfterTheDocumentLeftIsForAGoneDocument) {
  documents.document_started();
  post(R"({"kind":"hello","token":"t"})");
  post(call("t", 1, "notify"));
  ASSERT_EQ(sinks.size(), 1u);
  documents.document_started();
  sinks[0](CommandReply("null"));
  ASSERT_EQ(answers.size(), 1u);
  // The window's answer path posts only what still reaches its document.
  EXPECT_FALSE(documents.reaches(answers[0].generation, answers[0].token));
}

// --- permission requests --------------------------------------------------------------------

TEST(PermissionRequests, TheRequestingFrameIsJudgedNotTheWindowsPage) {
  PermissionTable table;
  // The only grant in the table covers pravela.test and not example.test; that is what sets the
  // panel's rows apart from the foreign ones.
  table.allowed["desktop.notify"].push_back(
      CommandGrant{.window = "main",
                   .webview = "main",
                   .page = *url::UrlPattern::parse("https://pravela.test/*")});
  const std::optional<url::Url> panel = url::parse("https://pravela.test/panel");
  const std::optional<url::Url> foreign = url::parse("https://example.test/");
  struct Row {
    const char* name;
    std::optional<url::Url> asking;  // the requesting frame
    std::optional<url::Url> committed;
    // False just in the popup row, whose addresses are both the panel's, so the refusal there
    // cannot come from the address.
    bool principal;
    COREWEBVIEW2_PERMISSION_KIND kind;
    PermissionStep expected;
  };
  const Row rows[] = {
      {"panel camera asks", panel, panel, true, COREWEBVIEW2_PERMISSION_KIND_CAMERA,
       PermissionStep::Ask},
      {"panel notifications allowed", panel, panel, true,
       COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, PermissionStep::Allow},
      {"foreign camera refused", foreign, foreign, true, COREWEBVIEW2_PERMISSION_KIND_CAMERA,
       PermissionStep::Deny},
      {"foreign frame in the panel refused", foreign, panel, true,
       COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, PermissionStep::Deny},
      {"foreign frame's notifications refused", foreign, panel, true,
       COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, PermissionStep::Deny},
      {"foreign page while a panel load starts", foreign, panel, true,
       COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, PermissionStep::Deny},
      {"unnamed frame refused", std::nullopt, panel, true, COREWEBVIEW2_PERMISSION_KIND_CAMERA,
       PermissionStep::Deny},
      {"popup refused", panel, panel, false, COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION,
       PermissionStep::Deny},
      {"nothing committed refused", panel, std::nullopt, true, COREWEBVIEW2_PERMISSION_KIND_CAMERA,
       PermissionStep::Deny},
      {"unknown kind refused", panel, panel, true,
       COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES, PermissionStep::Deny},
  };
  for (const Row& row : rows) {
    // No lookup of kept answers is passed, so the panel's camera request ends in Ask instead of an
    // earlier decision.
    PermissionRequestStep step = permission_request_step(table, "main", row.asking, row.committed,
                                                         row.principal, row.kind, nullptr);
    // The row's name goes into the message because the loop carries on after a failure and the
    // line number alone would not tell the rows apart.
    EXPECT_EQ(step.step, row.expected) << row.name;
  }
}

TEST(PermissionRequests, AKeptAnswerIsLookedUpForTheAskingSiteOnly) {
  PermissionTable table;
  table.allowed["desktop.notify"].push_back(
      CommandGrant{.window = "main",
                   .webview = "main",
                   .page = *url::UrlPattern::parse("https://pravela.test/*")});
  const std::optional<url::Url> panel = url::parse("https://pravela.test/panel");
  const std::optional<url::Url> foreign = url::parse("https://example.test/");
  std::vector<std::string> looked_up;
  // Answers Deny to whatever it is asked and records the site. Both steps below end in Deny, so
  // the record is what tells a kept refusal from one made without a lookup.
  KeptAnswer kept = [&](const std::string& site, SitePermission) {
    looked_up.push_back(site);
    return std::optional<PermissionAnswer>(PermissionAnswer::Deny);
  };
  PermissionRequestStep step = permission_request_step(
      table, "main", panel, panel, true, COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, kept);
  EXPECT_EQ(step.step, PermissionStep::Deny);
  EXPECT_EQ(step.kind, SitePermission::Geolocation);
  // The site is the origin without the path: /panel is dropped, so a kept answer is not tied to
  // one page of the site.
  EXPECT_EQ(step.site, "https://pravela.test");
  // A page that may not ask is refused before any kept answer is read.
  step = permission_request_step(table, "main", foreign, panel, true,
                                 COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, kept);
  EXPECT_EQ(step.step, PermissionStep::Deny);
  EXPECT_EQ(step.site, "");
  // One entry after two requests: the panel's lookup and none for the foreign frame, although the
  // panel was the committed page both times.
  EXPECT_EQ(looked_up, std::vector<std::string>{"https://pravela.test"});
}

}  // namespace
}  // namespace pravela::shell::windows
