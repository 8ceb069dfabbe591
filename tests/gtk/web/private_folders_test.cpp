// The sites' data folders: the user's alone, whether new or left open by an older version.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/gobject_ptr.hpp"
#include "web/private_folders.hpp"

namespace pravela::shell::gtk {
namespace {

// Checks, on real files in a temporary folder, which permission bits make_private_folder and
// tighten_older_content_once change and which they leave. Trees are built with known modes, the
// calls run, and the modes are read back; where a test uses both calls, make_private_folder comes
// first and the walk through older content second. Modes are read with lstat, so a link is
// reported as itself and not as its target. A path that cannot be read gives 0, a mode no test
// expects, so a missing entry fails its comparison.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class PrivateFolders : public ::testing::Test {
 protected:
  // The fatal check keeps the test body from running with an empty root, where path("app") would
  // be "/app", outside the temporary folder.
  void SetUp() override {
    root_ = take_string(g_dir_make_tmp("private-folders-XXXXXX", nullptr));
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  std::string root_;
};

TEST_F(PrivateFolders, ANewFolderItsMissingParentsAndTheEnginesFolderAreTheUsersAlone) {
  ASSERT_TRUE(make_private_folder(path("share/app"), "webkit"));
  EXPECT_EQ(mode_of(path("share")), 0700u);
  EXPECT_EQ(mode_of(path("share/app")), 0700u);
  EXPECT_EQ(mode_of(path("share/app/webkit")), 0700u);
}

// One row of a tree: a name relative to the test's root, with the mode set up front and the mode
// expected later. Rows go parents first, since make works through them in order.
struct Entry {
  const char* name;
  bool folder;
  mode_t before;
  // Where a row is tightened, this is the earlier mode without its group and other bits: 0755
  // gives 0700, 0666 gives 0600, 02775 gives 02700 with the setgid bit kept.
  mode_t after;
};

class OpenFolders : public PrivateFolders {
 protected:
  void make(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      if (e.folder) {
        ASSERT_EQ(g_mkdir(path(e.name).c_str(), e.before), 0) << e.name;
      } else {
        ASSERT_TRUE(g_file_set_contents(path(e.name).c_str(), "x", 1, nullptr)) << e.name;
      }
      // Set again explicitly because the umask trims what g_mkdir is given: under 022, 0775 would
      // arrive as 0755. Files need it too, as g_file_set_contents is told no mode.
      ASSERT_EQ(chmod(path(e.name).c_str(), e.before), 0) << e.name;
    }
  }
  void expect_after(const std::vector<Entry>& entries, const char* when) {
    for (const Entry& e : entries) EXPECT_EQ(mode_of(path(e.name)), e.after) << when << e.name;
  }
};

TEST_F(OpenFolders, AtStartOnlyTheTopFoldersAreTightenedAndTheOlderContentOnceAfterwards) {
  const std::vector<Entry> top = {
      {"app", true, 0755, 0700},
      {"app/webkit", true, 0775, 0700},
  };
  const std::vector<Entry> inside = {
      {"app/webkit/cookies.sqlite", false, 0644, 0600},
      {"app/webkit/shared", false, 0666, 0600},
      {"app/webkit/private", false, 0600, 0600},
      {"app/webkit/script", false, 0755, 0700},
      {"app/webkit/cache", true, 0755, 0700},
      {"app/webkit/cache/entry", false, 0644, 0600},
      {"app/webkit/locked", true, 0500, 0500},  // read only for the user stays so
  };
  make(top);
  make(inside);
  ASSERT_TRUE(make_private_folder(path("app"), "webkit"));
  expect_after(top, "at start: ");
  EXPECT_EQ(mode_of(path("app/webkit/cookies.sqlite")), 0644u) << "no walk at start";
  ASSERT_TRUE(tighten_older_content_once(path("app"), "webkit"));
  expect_after(inside, "after the walk: ");
  // Remembered: what is open below the engine's folder now is not walked again.
  ASSERT_EQ(chmod(path("app/webkit/cookies.sqlite").c_str(), 0644), 0);
  ASSERT_TRUE(make_private_folder(path("app"), "webkit"));
  ASSERT_TRUE(tighten_older_content_once(path("app"), "webkit"));
  // A second walk would have brought this to 0600, so 0644 shows that the first one was
  // remembered.
  EXPECT_EQ(mode_of(path("app/webkit/cookies.sqlite")), 0644u);
  // Gives the user write permission back, which rm needs to delete anything inside a folder.
  ASSERT_EQ(chmod(path("app/webkit/locked").c_str(), 0700), 0);
}

TEST_F(OpenFolders, ADataFolderLinkedToASharedFolderKeepsItsOtherContentAsItWas) {
  // The data moved to a team share, a link left in its place: the login lands at the far end.
  const std::vector<Entry> entries = {
      {"share", true, 02775, 02700},  // the link's target: the program's own folder
      {"share/webkit", true, 0755, 0700},
      {"share/webkit/cookies.sqlite", false, 0644, 0600},
      {"share/planilhas", true, 0775, 0775},
      {"share/planilhas/contas.ods", false, 0664, 0664},
      {"share/leia-me.txt", false, 0664, 0664},
  };
  make(entries);
  ASSERT_EQ(symlink(path("share").c_str(), path("app").c_str()), 0);
  ASSERT_TRUE(make_private_folder(path("app"), "webkit"));
  ASSERT_TRUE(tighten_older_content_once(path("app"), "webkit"));
  // The link's target and the engine's folder are tightened, while their neighbours in the share
  // keep group access.
  expect_after(entries, "");
  struct stat info {};
  ASSERT_EQ(lstat(path("app").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is left as it is";
}

TEST_F(PrivateFolders, LinksInsideAreNeitherFollowedNorChanged) {
  std::string outside = path("outside");
  ASSERT_TRUE(g_file_set_contents(outside.c_str(), "x", 1, nullptr));
  ASSERT_EQ(chmod(outside.c_str(), 0644), 0);
  ASSERT_EQ(g_mkdir(path("elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(chmod(path("elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(g_mkdir(path("app").c_str(), 0755), 0);
  ASSERT_EQ(g_mkdir(path("app/webkit").c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside.c_str(), path("app/webkit/link").c_str()), 0);
  // An engine folder that is a link is the user's doing: neither it nor its target is touched.
  ASSERT_EQ(g_mkdir(path("other").c_str(), 0755), 0);
  ASSERT_EQ(symlink(path("elsewhere").c_str(), path("other/webkit").c_str()), 0);
  // "app" has a link inside its engine folder, "other" has a link as its engine folder. Both calls
  // must succeed for both.
  for (const char* own : {"app", "other"}) {
    ASSERT_TRUE(make_private_folder(path(own), "webkit")) << own;
    ASSERT_TRUE(tighten_older_content_once(path(own), "webkit")) << own;
  }
  EXPECT_EQ(mode_of(outside), 0644u);
  EXPECT_EQ(mode_of(path("elsewhere")), 0755u);
  // The real folders did change, so the untouched targets above are not the result of calls that
  // did nothing.
  EXPECT_EQ(mode_of(path("app/webkit")), 0700u);
  EXPECT_EQ(mode_of(path("other")), 0700u);
}

TEST_F(PrivateFolders, AWalkThatFailsIsTriedAgainNextTime) {
  ASSERT_EQ(g_mkdir(path("app").c_str(), 0700), 0);
  auto walked = tighten_older_content_once(path("app"), "webkit");  // no engine folder to walk
  ASSERT_FALSE(walked);
  EXPECT_NE(walked.error().text.find(path("app/webkit")), std::string::npos) << walked.error().text;
  ASSERT_EQ(g_mkdir(path("app/webkit").c_str(), 0755), 0);
  ASSERT_TRUE(g_file_set_contents(path("app/webkit/db").c_str(), "x", 1, nullptr));
  ASSERT_EQ(chmod(path("app/webkit/db").c_str(), 0644), 0);
  // The same call now succeeds and reaches db, so the failed attempt was not remembered as done.
  ASSERT_TRUE(tighten_older_content_once(path("app"), "webkit"));
  EXPECT_EQ(mode_of(path("app/webkit/db")), 0600u);
}

TEST_F(PrivateFolders, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
  // A regular file stands where a parent folder is needed, which fails whatever permissions the
  // test runs with.
  ASSERT_TRUE(g_file_set_contents(path("file").c_str(), "x", 1, nullptr));
  auto made = make_private_folder(path("file/app"), "webkit");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().text.find(path("file/app")), std::string::npos) << made.error().text;
}

}  // namespace
}  // namespace pravela::shell::gtk
