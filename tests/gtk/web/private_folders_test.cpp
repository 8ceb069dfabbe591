// The sites' data folders: the user's alone, whether new or left open by an older version.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/gobject_ptr.hpp"
#include "web/private_folders.hpp"

namespace pravela::shell::gtk {
namespace {

mode_t mode_of(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class PrivateFolders : public ::testing::Test {
 protected:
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

TEST_F(PrivateFolders, ANewFolderAndItsMissingParentsAreTheUsersAlone) {
  ASSERT_TRUE(make_private_folder(path("share/app")));
  EXPECT_EQ(mode_of(path("share")), 0700u);
  EXPECT_EQ(mode_of(path("share/app")), 0700u);
}

TEST_F(PrivateFolders, AnOpenFolderIsTightenedWithWhatTheEngineLeftInIt) {
  struct Case {
    const char* name;
    bool folder;
    mode_t before;
    mode_t after;
  };
  const Case cases[] = {
      {"app", true, 0755, 0700},
      {"app/webkit", true, 0775, 0700},
      {"app/webkit/cookies.sqlite", false, 0644, 0600},
      {"app/webkit/shared", false, 0666, 0600},
      {"app/webkit/private", false, 0600, 0600},
      {"app/webkit/script", false, 0755, 0700},
      {"app/webkit/locked", true, 0500, 0500},  // read only for the user stays so
  };
  for (const Case& c : cases) {
    if (c.folder) {
      ASSERT_EQ(g_mkdir(path(c.name).c_str(), c.before), 0) << c.name;
    } else {
      ASSERT_TRUE(g_file_set_contents(path(c.name).c_str(), "x", 1, nullptr)) << c.name;
    }
    ASSERT_EQ(chmod(path(c.name).c_str(), c.before), 0) << c.name;
  }
  ASSERT_TRUE(make_private_folder(path("app")));
  for (const Case& c : cases) EXPECT_EQ(mode_of(path(c.name)), c.after) << c.name;
  ASSERT_EQ(chmod(path("app/webkit/locked").c_str(), 0700), 0);
}

TEST_F(PrivateFolders, ALinkInsideIsNeitherFollowedNorChanged) {
  std::string outside = path("outside");
  ASSERT_TRUE(g_file_set_contents(outside.c_str(), "x", 1, nullptr));
  ASSERT_EQ(chmod(outside.c_str(), 0644), 0);
  ASSERT_EQ(g_mkdir(path("app").c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside.c_str(), path("app/link").c_str()), 0);
  ASSERT_TRUE(make_private_folder(path("app")));
  EXPECT_EQ(mode_of(outside), 0644u);
  EXPECT_EQ(mode_of(path("app")), 0700u);
}

TEST_F(PrivateFolders, AFolderThatIsALinkIsTightenedWhereItLeads) {
  // The data moved to another disk, a link left in its place: the login lands at the far end.
  ASSERT_EQ(g_mkdir(path("disk").c_str(), 0755), 0);
  ASSERT_EQ(chmod(path("disk").c_str(), 0755), 0);
  ASSERT_TRUE(g_file_set_contents(path("disk/cookies.sqlite").c_str(), "x", 1, nullptr));
  ASSERT_EQ(chmod(path("disk/cookies.sqlite").c_str(), 0644), 0);
  ASSERT_EQ(symlink(path("disk").c_str(), path("app").c_str()), 0);
  ASSERT_TRUE(make_private_folder(path("app")));
  EXPECT_EQ(mode_of(path("disk")), 0700u);
  EXPECT_EQ(mode_of(path("disk/cookies.sqlite")), 0600u);
  struct stat info {};
  ASSERT_EQ(lstat(path("app").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is left as it is";
}

TEST_F(PrivateFolders, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
  ASSERT_TRUE(g_file_set_contents(path("file").c_str(), "x", 1, nullptr));
  auto made = make_private_folder(path("file/app"));
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().text.find(path("file/app")), std::string::npos) << made.error().text;
}

}  // namespace
}  // namespace pravela::shell::gtk
