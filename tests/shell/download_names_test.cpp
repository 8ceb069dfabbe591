// The names downloads get and where they go: safe inside the folder, whole UTF-8 that fits the
// file system with every suffix, and the hook's choice of place read as the shell reads it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pravela/shell/rules/desktop/download_names.hpp"

namespace pravela::shell {

void PrintTo(const DownloadPlace& place, std::ostream* out) {
  *out << "{" << place.folder << ", " << place.name << "}";
}

namespace {

// A second opinion on well-formed UTF-8, written from the table of well-formed byte sequences
// (Unicode 15, table 3-7) rather than from the code under test.
bool well_formed(const std::string& text) {
  auto in = [](unsigned char byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    const unsigned char lead = bytes[0];
    // The lead byte gives the length and the range of the second byte.
    std::size_t length = 1;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0x80 && !in(lead, 0xC2, 0xF4)) return false;
    if (in(lead, 0xC2, 0xDF)) length = 2;
    if (in(lead, 0xE0, 0xEF)) length = 3;
    if (in(lead, 0xF0, 0xF4)) length = 4;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (left < length) return false;
    if (length > 1 && !in(bytes[1], low, high)) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (!in(bytes[i], 0x80, 0xBF)) return false;
    }
    at += length;
  }
  return true;
}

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
      // Bytes that are no UTF-8 become U+FFFD, one each: an overlong "/" stays no separator.
      {"bad\xFF.txt", "bad\xEF\xBF\xBD.txt"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xC3\xA9 \xF0\x9F\x93\x84.txt", "caf\xC3\xA9 \xF0\x9F\x93\x84.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.suggested), c.expected) << c.suggested;
  // Too long, with an extension too long to keep: cutting must never leave only the dots.
  for (const std::string& suggested :
       {"..:" + std::string(300, 'x'), "..." + std::string(100, '\x90')}) {
    std::string name = safe_file_name(suggested);
    EXPECT_NE(name.find_first_not_of('.'), std::string::npos) << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_TRUE(well_formed(name)) << name;
  }
}

TEST(DownloadNames, ClashesAreNumberedBeforeTheExtension) {
  struct Case {
    std::string name;
    unsigned n;
    std::string expected;
  };
  const Case cases[] = {
      {"report.pdf", 0, "report.pdf"},
      {"report.pdf", 1, "report (1).pdf"},
      {"archive.tar.gz", 2, "archive (2).tar.gz"},
      {".profile", 1, ".profile (1)"},
      {"README", 3, "README (3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(numbered_name(c.name, c.n), c.expected) << c.name;
}

TEST(DownloadNames, NamesWindowsCannotHoldAsOnePlainFileAreMadeSafe) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"a:b.txt", "a_b.txt"},
      {"what?<>|*\"x\".pdf", "what______x_.pdf"},
      {"CON.txt", "_CON.txt"},
      {"nul", "_nul"},
      {"Com9.tar.gz", "_Com9.tar.gz"},
      {"lpt1 .log", "_lpt1 .log"},
      {"COM\u00B9.txt", "_COM\u00B9.txt"},
      {"com\u00B2", "_com\u00B2"},
      {"LPT\u00B3.doc", "_LPT\u00B3.doc"},
      // Near misses stay as they are.
      {"COM0.txt", "COM0.txt"},
      {"COM10", "COM10"},
      {"LPT\u2074.txt", "LPT\u2074.txt"},  // superscript four: no device
      {"CONSOLE.txt", "CONSOLE.txt"},
      {"report.CON", "report.CON"},
      {"caf\u00E9.txt", "caf\u00E9.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(windows_file_name(c.name), c.expected) << c.name;
}

TEST(DownloadNames, EveryNameADownloadUsesFitsWithItsSuffixes) {
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  const std::string names[] = {
      std::string(300, 'x') + ".pdf",    accented + ".txt", "a." + std::string(300, 'b'), accented,
      std::string(240, 'y') + ".tar.gz",
  };
  for (const std::string& suggested : names) {
    std::string name = safe_file_name(suggested);
    EXPECT_TRUE(well_formed(name)) << name;
    EXPECT_LE(name.size() + std::string(".wkdownload~").size(), 255u) << name;
    EXPECT_LE(numbered_name(name, kMaxNameAlternatives).size(), 255u) << name;
  }
  EXPECT_TRUE(safe_file_name(names[0]).ends_with(".pdf"));
  EXPECT_TRUE(safe_file_name(names[1]).ends_with("é.txt"));
  EXPECT_TRUE(safe_file_name(names[4]).ends_with("y.tar.gz"));
  // An extension longer than the room is cut, not dropped with the rest of the name.
  std::string long_extension = safe_file_name(names[2]);
  EXPECT_TRUE(long_extension.starts_with("a.bbb")) << long_extension;
}

struct PlaceCase {
  const char* name;
  const char* wanted;  // what the hook answered to the proposal
  DownloadPlace expected;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
  *out << c.name;
}

const DownloadPlace kOffered = offered_place("/home/u/Downloads", "../../relatório.pdf");
// The proposal numbers the name because a file holds it now.
constexpr char kProposed[] = "/home/u/Downloads/relatório (1).pdf";

class DownloadPlaceTable : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DownloadPlaceTable, ReadsTheHooksAnswer) {
  EXPECT_EQ(chosen_place(kOffered, kProposed, GetParam().wanted), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadPlaceTable,
    ::testing::Values(
        // The proposal was only what was free then: the name itself is numbered at the end.
        PlaceCase{
            "ProposalKeptMeansTheOfferedPlace", kProposed, {"/home/u/Downloads", "relatório.pdf"}},
        PlaceCase{"OtherFolder", "/tmp/saída/r.pdf", {"/tmp/saída", "r.pdf"}},
        PlaceCase{"RootFolder", "/r.pdf", {"/", "r.pdf"}},
        PlaceCase{"DoubledSlashes", "/tmp//r.pdf", {"/tmp", "r.pdf"}},
        PlaceCase{"BareNameIsTheWorkingFolder", "r.pdf", {".", "r.pdf"}},
        PlaceCase{"TrailingSlashNamesTheLastFolder", "/tmp/x/", {"/tmp/x", "x"}},
        PlaceCase{"NameMadeSafe", "/tmp/a\nb.pdf ", {"/tmp", "ab.pdf"}},
        PlaceCase{"NothingAtAll", "", {".", "download"}},
        PlaceCase{"ParentAsNameRefused", "/tmp/x/..", {"/tmp/x", "download"}}),
    [](const ::testing::TestParamInfo<PlaceCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace pravela::shell
