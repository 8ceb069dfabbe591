// The names the shell gives downloaded files: safe inside the folder, and never an existing one.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <iterator>
#include <string>

#include "downloads.hpp"

namespace pravela::shell::gtk {
namespace {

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
      // Too long, and its extension too long to keep: only the dots before it would remain.
      {"..:" + std::string(300, 'x'), "download"},
      {"..." + std::string(100, '\x90'), "download"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.suggested), c.expected) << c.suggested;

  std::string long_name = std::string(300, 'x') + ".pdf";
  std::string cut = safe_file_name(long_name);
  EXPECT_LE(cut.size(), 240u);
  EXPECT_TRUE(cut.ends_with(".pdf"));
  // Cut on a character boundary: still valid UTF-8.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  std::string cut_accented = safe_file_name(accented);
  EXPECT_TRUE(
      g_utf8_validate(cut_accented.data(), static_cast<gssize>(cut_accented.size()), nullptr));
}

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

TEST(DownloadNames, ReservationNeverOpensAnExistingFile) {
  char* made = g_dir_make_tmp("pravela-downloads-XXXXXX", nullptr);
  ASSERT_NE(made, nullptr);
  std::string root = made;
  g_free(made);
  std::string folder = root + "/Downloads";  // missing: created

  auto first = reserve_download_file(folder, "file.txt");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, folder + "/file.txt");
  {
    std::ofstream user(*first);
    user << "keep me";
  }
  auto second = reserve_download_file(folder, "file.txt");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, folder + "/file (1).txt");
  std::ifstream kept(*first);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  // A symbolic link under the name is not followed or replaced either.
  ASSERT_EQ(symlink("/nonexistent-target", (folder + "/link.txt").c_str()), 0);
  auto beside_link = reserve_download_file(folder, "link.txt");
  ASSERT_TRUE(beside_link);
  EXPECT_EQ(*beside_link, folder + "/link (1).txt");

  for (const char* name : {"file.txt", "file (1).txt", "link.txt", "link (1).txt"}) {
    g_remove((folder + "/" + name).c_str());
  }
  g_rmdir(folder.c_str());
  g_rmdir(root.c_str());
}

}  // namespace
}  // namespace pravela::shell::gtk
