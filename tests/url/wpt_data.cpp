/*
 * Loads conformance data files and keeps the score of a run over them. A file's text is first
 * repaired where it escapes lone surrogates, then parsed as JSON; when it cannot be opened the
 * caller gets nothing and turns to the helper that skips or fails. The tally takes one record per
 * case and judges the whole run only at finish, so a test that never calls finish checks nothing.
 */
#include "wpt_data.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pravela::url::testing {
namespace {

// Setting bit 0x20 folds ASCII capitals to lower case: 'A' (0x41) becomes 'a' (0x61).
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// The files carry a few "\uD800"-style escapes of lone surrogates. Browsers hand such strings
// to the URL parser with each lone surrogate replaced by U+FFFD; do the same before the JSON
// reader (which refuses them) sees the text.
std::string replace_lone_surrogates(const std::string& text) {
  auto surrogate_at = [&text](std::size_t i) -> int {  // 1 high, 2 low, 0 none
    // The length check comes first, so asking about an index at or past the end is allowed and
    // gives 0; the pair test below relies on that.
    if (i + 6 > text.size() || text[i] != '\\' || (text[i + 1] | 0x20) != 'u') return 0;
    for (std::size_t k = 2; k < 6; ++k) {
      if (!is_hex(text[i + k])) return 0;
    }
    const unsigned value = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
    if (value >= 0xD800 && value <= 0xDBFF) return 1;
    if (value >= 0xDC00 && value <= 0xDFFF) return 2;
    return 0;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out.append(text, i, 2);  // an escaped backslash, never the start of an escape
      i += 2;
      continue;
    }
    const int kind = surrogate_at(i);
    if (kind == 1 && surrogate_at(i + 6) == 2) {
      out.append(text, i, 12);
      i += 12;
    } else if (kind != 0) {
      out += "\\uFFFD";
      i += 6;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace

std::optional<nlohmann::json> load_wpt_file(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(PRAVELA_CONFORMANCE_DIR) / name;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream content;
  content << file.rdbuf();
  // Malformed JSON throws here; an empty result only ever means the file could not be opened.
  return nlohmann::json::parse(replace_lone_surrogates(content.str()));
}

void missing_wpt_data(const std::string& name) {
  const char* ci = std::getenv("CI");
  // An empty CI variable counts as not set.
  if (ci != nullptr && *ci != '\0') {
    ADD_FAILURE() << "no conformance data " << name << " in " << PRAVELA_CONFORMANCE_DIR;
    return;
  }
  GTEST_SKIP() << "no conformance data " << name << " in " << PRAVELA_CONFORMANCE_DIR;
}

void report(const std::string& name, int passed, int run) {
  std::printf("%s: %d/%d passed\n", name.c_str(), passed, run);
  std::fflush(stdout);
}

void Tally::record(const std::string& input, const std::string& problem,
                   const Exceptions& exceptions) {
  ++run;
  const bool listed = exceptions.contains(input);
  if (problem.empty()) {
    ++passed;
    if (listed) stale_exceptions.push_back(input);
  } else if (!listed) {
    // A listed case that still fails lands in neither list, but it lowers the passed count in the
    // report.
    failures.push_back(input + " -> " + problem);
  }
}

void Tally::finish() const {
  report(file, passed, run);
  std::ostringstream text;
  for (const auto& failure : failures) text << "\n  " << failure;
  EXPECT_TRUE(failures.empty()) << failures.size() << " unlisted failures:" << text.str();
  std::ostringstream stale;
  for (const auto& input : stale_exceptions) stale << "\n  " << input;
  EXPECT_TRUE(stale_exceptions.empty()) << "listed exceptions that pass now:" << stale.str();
}

}  // namespace pravela::url::testing
