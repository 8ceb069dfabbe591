// What the fuzz targets share: an input read as texts separated by 0xFF bytes (a byte that no
// UTF-8 text holds, so seeds stay readable), and the report of a broken invariant, which aborts
// so that libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace pravela::fuzz {

// The input cut at its first `max_parts - 1` 0xFF bytes; the last part keeps the rest.
inline std::vector<std::string_view> split_texts(const std::uint8_t* data, std::size_t size,
                                                 std::size_t max_parts) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_parts) {
    const std::size_t cut = rest.find('\xFF');
    if (cut == std::string_view::npos) break;
    parts.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
  }
  parts.push_back(rest);
  return parts;
}

// Text with every byte outside printable ASCII written as \xNN, for the report.
inline std::string printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  return out;
}

[[noreturn]] inline void broken(std::string_view what, std::string_view a = {},
                                std::string_view b = {}) {
  std::fprintf(stderr, "invariant broken: %.*s\n  [%s]\n  [%s]\n", static_cast<int>(what.size()),
               what.data(), printable(a).c_str(), printable(b).c_str());
  std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view a = {},
                  std::string_view b = {}) {
  if (!holds) broken(what, a, b);
}

}  // namespace pravela::fuzz
