// Smoke tests of the web side of the GTK shell against the real thing: downloads. WebKitGTK pages
// served from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <unistd.h>

#include <glib/gstdio.h>

#include "harness.hpp"
#include "pravela/shell/rules/desktop/download_names.hpp"
#include "web/downloads.hpp"

namespace pravela::test {
namespace {

// A file that cannot be opened reads as an empty string, so comparing with a non-empty body also
// shows that the file exists.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Shared between a test and its hook: the hook appends events in the order they arrive and reads
// refuse and redirect_to at each request, so a test can change its answer between two downloads.
struct DownloadLog {
  std::vector<shell::DownloadRequested> requested;
  std::vector<shell::DownloadFinished> finished;
  bool refuse = false;
  std::string redirect_to;  // a destination the hook picks instead, when set
};

// The hook keeps a reference to the log, so the log must live for as long as the hook can be
// called.
shell::DownloadHook download_hook(DownloadLog& log) {
  return [&log](shell::DownloadEvent& event) {
    if (auto* request = std::get_if<shell::DownloadRequested>(&event)) {
      // The request is copied before any redirect, so the log keeps the destination the shell
      // proposed and not the one the test put in its place.
      log.requested.push_back(*request);
      // request points into the event itself, so this assignment is how the hook hands its own
      // destination back to the caller.
      if (!log.redirect_to.empty()) request->destination = log.redirect_to;
      return log.refuse ? shell::DownloadAnswer::Refuse : shell::DownloadAnswer::Accept;
    }
    log.finished.push_back(std::get<shell::DownloadFinished>(event));
    return shell::DownloadAnswer::Accept;
  };
}

// Clicks a link with the download attribute, resolved against the page's own address. The path
// goes into a quoted script string, so it must hold no quote or backslash. This returns once the
// click has run, not when the download ends; callers wait for log.finished to grow.
void click_download(WebKitWebView* view, const std::string& path) {
  evaluate(view, "(function () { var a = document.createElement('a'); a.href = '" + path +
                     "'; a.download = ''; document.body.appendChild(a); a.click(); return 1; })()");
}

// What a folder holds: each name with its link target or its contents.
std::map<std::string, std::string> folder_state(const std::string& folder) {
  std::map<std::string, std::string> state;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (dir == nullptr) return state;
  while (const char* name = g_dir_read_name(dir)) {
    std::string path = folder + "/" + name;
    // Links are tested first because read_file would follow them and record the target's contents.
    // With the target's path recorded instead, a link replaced by a plain file shows up as a
    // change, even if both read the same.
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
      gchar* target = g_file_read_link(path.c_str(), nullptr);
      state[name] = std::string("-> ") + (target ? target : "");
      g_free(target);
    } else {
      state[name] = read_file(path);
    }
  }
  g_dir_close(dir);
  return state;
}

// The name is placed inside a quoted header value, so it must contain no double quote.
Response attachment(const std::string& name, std::string body) {
  return {.body = std::move(body),
          .content_type = "application/octet-stream",
          .headers = {{"Content-Disposition", "attachment; filename=\"" + name + "\""}},
          .cut_short_at_length = std::nullopt};
}

// Downloads the same address twice. Between the two, the first result is overwritten with other
// text, so a second download that reused the name would be seen. The first half needs a Downloads
// folder that holds no report.txt yet.
TEST(Downloads, LandInDownloadsBesideAnExistingFileWithoutTouchingIt) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  origin_a().serve("/files/report.txt",
                   {.body = "downloaded body",
                    .content_type = "text/plain",
                    .headers = {{"Content-Disposition", "attachment; filename=\"report.txt\""}},
                    .cut_short_at_length = std::nullopt});
  DownloadLog log;
  shell::WindowSpec spec = principal("downloads", origin_a().url("/plain.html"));
  // The hook has to be in the spec before build_and_load moves it into the shell.
  spec.on_download = download_hook(log);
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  std::string folder = shell::gtk::downloads_folder();
  // Read before the click, since the download itself may create the folder.
  bool folder_was_missing = !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR);
  click_download(view, "/files/report.txt");
  // Waiting for the finished event, and not only the request, makes sure that the file is in place
  // before it is read.
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 1; }));
  std::string first = folder + "/report.txt";
  if (folder_was_missing) {
    EXPECT_TRUE(g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR));
  }
  ASSERT_EQ(log.requested.size(), 1u);
  EXPECT_EQ(log.requested[0].destination, first);
  EXPECT_EQ(log.requested[0].source.href(), origin_a().url("/files/report.txt"));
  EXPECT_TRUE(log.finished[0].success);
  EXPECT_EQ(log.finished[0].path, std::optional<std::string>(first));
  EXPECT_EQ(read_file(first), "downloaded body");

  // The user's own file of that name stays exactly as it is.
  {
    std::ofstream mine(first, std::ios::trunc);
    mine << "the user's own file";
  }
  click_download(view, "/files/report.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 2; }));
  std::string second = folder + "/report (1).txt";
  EXPECT_TRUE(log.finished[1].success);
  // The plain name is now taken, so the first number is used: "report (1).txt".
  EXPECT_EQ(log.finished[1].path, std::optional<std::string>(second));
  EXPECT_EQ(read_file(second), "downloaded body");
  EXPECT_EQ(read_file(first), "the user's own file");
}

// Runs three downloads that must fail, each for its own reason: a broken connection, a refusal by
// the hook and a destination that cannot be written. Each one still has to produce a finished
// event, which is what the waits count.
TEST(Downloads, ABodyCutShortIsNotASuccessAndARefusedOneLeavesNoFile) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  origin_a().serve("/files/cut.bin",
                   {.body = "only ten b",
                    .content_type = "application/octet-stream",
                    .headers = {{"Content-Disposition", "attachment; filename=\"cut.bin\""}},
                    .cut_short_at_length = 1000});
  origin_a().serve("/files/refused.txt",
                   {.body = "x",
                    .content_type = "text/plain",
                    .headers = {{"Content-Disposition", "attachment; filename=\"refused.txt\""}},
                    .cut_short_at_length = std::nullopt});
  DownloadLog log;
  shell::WindowSpec spec = principal("cut", origin_a().url("/plain.html"));
  spec.on_download = download_hook(log);
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  click_download(view, "/files/cut.bin");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 1; }));
  // The body is 10 bytes against an announced length of 1000, so the connection closes 990 bytes
  // early and the download must not pass as complete.
  EXPECT_FALSE(log.finished[0].success);

  log.refuse = true;
  click_download(view, "/files/refused.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 2; }));
  EXPECT_FALSE(log.finished[1].success);
  std::string refused = shell::gtk::downloads_folder() + "/refused.txt";
  EXPECT_FALSE(g_file_test(refused.c_str(), G_FILE_TEST_EXISTS));

  // A place the shell cannot write to fails, and the hook hears it as a failure.
  log.refuse = false;
  // Folders cannot be created under /proc, whatever rights the test runs with, so this destination
  // fails for root too.
  log.redirect_to = "/proc/no-such-folder/refused.txt";
  click_download(view, "/files/refused.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 3; }));
  EXPECT_FALSE(log.finished[2].success);
  EXPECT_EQ(log.finished[2].path, std::nullopt);
  // Neither a failed nor a refused download leaves anything in Downloads.
  for (const auto& [name, held] : folder_state(shell::gtk::downloads_folder())) {
    // Comparing only the start of each name also catches leftovers with something added at the
    // end, such as "cut.bin.wkdownload" or "cut (1).bin".
    EXPECT_FALSE(name.starts_with("cut") || name.starts_with("refused") ||
                 name.starts_with(".pravela"))
        << name;
  }
}

// Plants links and files in Downloads, takes a snapshot of both folders, runs two downloads and
// compares. Everything planted must be unchanged, and exactly two new files may appear.
TEST(Downloads, NeverWriteThroughANameInDownloadsTheShellDidNotMake) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  origin_a().serve("/files/via.txt", attachment("via.txt", "the page's bytes"));
  const std::string long_name = std::string(236, 'l') + ".txt";  // 240 bytes: kept whole
  origin_a().serve("/files/long.txt", attachment(long_name, "long"));
  DownloadLog log;
  shell::WindowSpec spec = principal("planted", origin_a().url("/plain.html"));
  spec.on_download = download_hook(log);
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  // Links and files at every name WebKit might touch, as an unpacked archive could leave them.
  const std::string folder = shell::gtk::downloads_folder();
  const std::string outside = std::string(g_get_home_dir()) + "/outside";
  ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0755), 0);
  ASSERT_EQ(g_mkdir_with_parents(outside.c_str(), 0755), 0);
  // These are the targets of the planted links. Each has its own text, so a write through a link
  // changes the snapshot of the outside folder.
  for (const char* victim : {"bashrc", "profile", "notes"}) {
    std::ofstream(outside + "/" + victim) << "the user's " << victim;
  }
  ASSERT_EQ(symlink((outside + "/bashrc").c_str(), (folder + "/via.txt.wkdownload").c_str()), 0);
  // This link takes the plain name, so the download must end up as "via (1).txt", although a link
  // is also planted at that name with ".wkdownload" added.
  ASSERT_EQ(symlink((outside + "/profile").c_str(), (folder + "/via.txt").c_str()), 0);
  std::ofstream(folder + "/via.txt.wkdownload~") << "the user's backup";
  ASSERT_EQ(symlink((outside + "/notes").c_str(), (folder + "/via (1).txt.wkdownload").c_str()), 0);
  // Nine clashes for the long name: its tenth alternative still fits with every suffix.
  for (int n = 0; n <= 9; ++n) {
    // Zero stands for the name without a number, so ten files are planted and 10 is the first free
    // number.
    std::string name = n == 0 ? long_name : shell::numbered_name(long_name, n);
    std::ofstream(folder + "/" + name) << "mine";
  }
  const auto outside_before = folder_state(outside);
  const auto inside_before = folder_state(folder);

  click_download(view, "/files/via.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 1; }));
  // The second click waits for the first download to finish, so finished[0] belongs to via.txt and
  // finished[1] to the long name.
  click_download(view, "/files/long.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 2; }));

  EXPECT_EQ(folder_state(outside), outside_before);
  auto inside = folder_state(folder);
  // operator[] adds an empty entry for a name that is gone, so a removed file fails this
  // comparison when it held something.
  for (const auto& [name, held] : inside_before) EXPECT_EQ(inside[name], held) << name;
  ASSERT_TRUE(log.finished[0].success);
  EXPECT_EQ(log.finished[0].path, std::optional<std::string>(folder + "/via (1).txt"));
  EXPECT_EQ(inside["via (1).txt"], "the page's bytes");
  ASSERT_TRUE(log.finished[1].success);
  const std::string tenth = shell::numbered_name(long_name, 10);
  EXPECT_EQ(log.finished[1].path, std::optional<std::string>(folder + "/" + tenth));
  EXPECT_EQ(inside[tenth], "long");
  // Nothing else: no temporary file or folder stays behind.
  EXPECT_EQ(inside.size(), inside_before.size() + 2);
}

}  // namespace
}  // namespace pravela::test
