// The names the shell gives downloaded files: safe inside the folder, and never an existing one.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/gobject_ptr.hpp"
#include "web/download_folder.hpp"
#include "web/downloads.hpp"

namespace pravela::shell::gtk {
namespace {

// Each row pins one rule: only the part after the last slash or backslash survives, a leading dot
// stays, trailing dots and spaces go, and control characters are dropped. What is left empty or as
// bare dots becomes "download".
TEST(DownloadNames, SuggestedNamesStayInsideTheFolder) {
  struct Case {
    std::string suggested;
    std::string expected;
  };
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", ".bashrc"},
      {"a/b\\c.txt", "c.txt"},
      {"..", "download"},
      {"", "download"},
      {"name. ", "name"},
      {std::string("tab\there\x01.txt"), "tabhere.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.suggested), c.expected) << c.suggested;
  // Too long, with an extension too long to keep: cutting must never leave only the dots.
  for (const std::string& suggested :
       {"..:" + std::string(300, 'x'), "..." + std::string(100, '\x90')}) {
    std::string name = safe_file_name(suggested);
    // The search gives npos for an empty name as well as for one made of dots, so this one check
    // rules out both.
    EXPECT_NE(name.find_first_not_of('.'), std::string::npos) << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    // With an explicit length, g_utf8_validate also rejects NUL bytes. The second input is a run
    // of lone continuation bytes, so passing them through unchanged would fail here.
    EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) << name;
  }
}

// The number goes before the whole compound extension, so "archive.tar.gz" keeps ".tar.gz"
// together. A leading dot starts no extension: ".profile" gets its number at the end, as "README"
// does.
TEST(DownloadNames, ClashesAreNumberedBeforeTheExtension) {
  struct Case {
    std::string name;
    unsigned n;
    std::string expected;
  };
  const Case cases[] = {
      {"report.pdf", 1, "report (1).pdf"},
      {"archive.tar.gz", 2, "archive (2).tar.gz"},
      {".profile", 1, ".profile (1)"},
      {"README", 3, "README (3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(numbered_name(c.name, c.n), c.expected) << c.name;
}

TEST(DownloadNames, EveryNameADownloadUsesFitsWithItsSuffixes) {
  std::string accented;
  // Each "é" takes two bytes in UTF-8, so the string is 400 bytes long and a cut at a fixed byte
  // could fall inside a character.
  for (int i = 0; i < 200; ++i) accented += "é";
  const std::string names[] = {
      std::string(300, 'x') + ".pdf",    accented + ".txt", "a." + std::string(300, 'b'), accented,
      std::string(240, 'y') + ".tar.gz",
  };
  for (const std::string& suggested : names) {
    std::string name = safe_file_name(suggested);
    EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) << name;
    // The suffix is 12 bytes, so with the usual limit of 255 bytes for a file name, the name
    // itself may take at most 243.
    EXPECT_LE(name.size() + std::string(".wkdownload~").size(), 255u) << name;
    EXPECT_LE(numbered_name(name, 9999).size(), 255u) << name;
  }
  EXPECT_TRUE(safe_file_name(names[0]).ends_with(".pdf"));
  EXPECT_TRUE(safe_file_name(names[1]).ends_with("é.txt"));
  // 240 bytes and the 7 of ".tar.gz" make 247, four over the 243 that fit, so the cut has to come
  // out of the y's and leave the extension whole.
  EXPECT_TRUE(safe_file_name(names[4]).ends_with("y.tar.gz"));
  // An extension longer than the room is cut, not dropped with the rest of the name.
  std::string long_extension = safe_file_name(names[2]);
  EXPECT_TRUE(long_extension.starts_with("a.bbb")) << long_extension;
}

// Gives each test a fresh temporary root, with a Downloads path inside it and room beside it for
// files that must stay untouched.
class PrivateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char* made = g_dir_make_tmp("pravela-downloads-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    root_ = made;
    g_free(made);
    downloads_ = root_ + "/Downloads";  // missing: created
  }
  void TearDown() override {
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // The names in Downloads, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    GDir* dir = g_dir_open(downloads_.c_str(), 0, nullptr);
    // A missing folder lists as empty, the same as one that holds nothing.
    if (dir == nullptr) return names;
    while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
    g_dir_close(dir);
    // GDir returns names in no fixed order, so they are sorted before a test compares the whole
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
  std::string downloads_;
};

std::string contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PrivateFolder, IsNewAndOwnAndMovesOutUnderAFreeNameReplacingNothing) {
  const std::string victim = root_ + "/victim.txt";
  std::ofstream(victim) << "outside";
  auto folder = PrivateDownloadFolder::create(downloads_);
  ASSERT_TRUE(folder) << folder.error().text;
  struct stat info {};
  // lstat does not follow links, so a link to a directory at this path would fail the S_ISDIR
  // check.
  ASSERT_EQ(lstat(folder->path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  GCharPtr parent(g_path_get_dirname(folder->path().c_str()));
  EXPECT_EQ(std::string(parent.get()), downloads_);

  // The user's file and a link to a file outside hold the first two names.
  std::ofstream(downloads_ + "/file.txt") << "the user's";
  // Writing through this link would change victim.txt, which is why its contents are checked again
  // after the move.
  ASSERT_EQ(symlink(victim.c_str(), (downloads_ + "/file (1).txt").c_str()), 0);
  std::ofstream(folder->path() + "/file.txt") << "downloaded";
  auto moved = folder->move_out("file.txt", downloads_);
  ASSERT_TRUE(moved) << moved.error().text;
  EXPECT_EQ(*moved, downloads_ + "/file (2).txt");
  EXPECT_EQ(contents(*moved), "downloaded");
  EXPECT_EQ(contents(downloads_ + "/file.txt"), "the user's");
  EXPECT_EQ(contents(victim), "outside");

  // Only a regular file moves out: a link in its place is refused.
  ASSERT_EQ(symlink(victim.c_str(), (folder->path() + "/link.txt").c_str()), 0);
  EXPECT_FALSE(folder->move_out("link.txt", downloads_));
  EXPECT_FALSE(folder->move_out("missing.txt", downloads_));

  // Leftovers go with the folder.
  std::ofstream(folder->path() + "/file.txt.wkdownload") << "partial";
  // Assigning an error destroys the folder object held until now, and its directory must go with
  // it, including the partial file and link.txt. The link's target has to survive that removal.
  folder = fail("gone");
  // A space sorts before a dot, so the numbered names come ahead of "file.txt".
  EXPECT_EQ(listing(), (std::vector<std::string>{"file (1).txt", "file (2).txt", "file.txt"}));
  EXPECT_EQ(contents(victim), "outside");
}

}  // namespace
}  // namespace pravela::shell::gtk
