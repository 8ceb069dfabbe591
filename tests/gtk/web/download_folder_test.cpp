// Where a download's bytes wait: a new folder of the program's own, whose file moves out under a
// name nothing holds, replacing nothing and following no link.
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

namespace pravela::shell::gtk {
namespace {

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
    if (dir == nullptr) return names;
    while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
    g_dir_close(dir);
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
  ASSERT_EQ(lstat(folder->path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  GCharPtr parent(g_path_get_dirname(folder->path().c_str()));
  EXPECT_EQ(std::string(parent.get()), downloads_);

  // The user's file and a link to a file outside hold the first two names.
  std::ofstream(downloads_ + "/file.txt") << "the user's";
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
  folder = fail("gone");
  EXPECT_EQ(listing(), (std::vector<std::string>{"file (1).txt", "file (2).txt", "file.txt"}));
  EXPECT_EQ(contents(victim), "outside");
}

}  // namespace
}  // namespace pravela::shell::gtk
