#include "pravela/shell/rules/desktop/download_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <utility>

#include "pravela/shell/plumbing/utf8.hpp"

namespace pravela::shell {
namespace {

// Every name a download uses must fit the file system's 255 bytes: the name itself, the engine's
// temporary "<name>.wkdownload" with its "~" backup, and a clash's " (9999)".
constexpr std::size_t kFileSystemNameBytes = 255;
constexpr std::size_t kLongestSuffix = std::max(sizeof(".wkdownload~"), sizeof(" (9999)")) - 1;
constexpr std::size_t kMaxNameBytes = kFileSystemNameBytes - kLongestSuffix;

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The names Windows gives to devices in every folder. The superscript digits are ¹, ² and ³ in
// UTF-8: Windows reads them as the digits for these names.
constexpr std::array<std::string_view, 28> kWindowsDevices{
    "CON",         "PRN",         "AUX",         "NUL",        "COM1",        "COM2",
    "COM3",        "COM4",        "COM5",        "COM6",       "COM7",        "COM8",
    "COM9",        "LPT1",        "LPT2",        "LPT3",       "LPT4",        "LPT5",
    "LPT6",        "LPT7",        "LPT8",        "LPT9",       "COM\xC2\xB9", "COM\xC2\xB2",
    "COM\xC2\xB3", "LPT\xC2\xB9", "LPT\xC2\xB2", "LPT\xC2\xB3"};

bool is_windows_device(std::string_view stem) {
  std::string upper(stem);
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
  });
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  return std::ranges::find(kWindowsDevices, upper) != kWindowsDevices.end();
}

std::size_t extension_start(std::string_view name) {
  for (std::string_view compound : {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"}) {
    if (name.size() > compound.size() && name.ends_with(compound)) {
      return name.size() - compound.size();
    }
  }
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name.size();
  return dot;
}

// Each byte that starts no well-formed sequence becomes U+FFFD.
std::string well_formed_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t length = utf8_sequence_length(text);
    if (length == 0) {
      out += kReplacementCharacter;
      length = 1;
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return out;
}

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string_view cut_utf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// A path's folder and last component, read as POSIX `dirname` and `basename` read them.
std::string folder_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view folder = path.substr(0, slash);
  while (folder.ends_with('/')) folder.remove_suffix(1);
  return folder.empty() ? "/" : std::string(folder);
}

std::string_view last_component(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  std::string name;
  for (char c : suggested) {
    if (c == '/' || c == '\\') {
      name.clear();  // keep only the last path component
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      name += c;
    }
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  name = well_formed_utf8(name);
  if (name.size() > kMaxNameBytes) {
    std::size_t ext = extension_start(name);
    // A very long extension is cut too, never dropped with the rest of the name.
    std::string_view extension = cut_utf8(std::string_view(name).substr(ext), kMaxNameBytes / 2);
    std::string_view stem =
        cut_utf8(std::string_view(name).substr(0, ext), kMaxNameBytes - extension.size());
    name = std::string(stem) + std::string(extension);
  }
  // After the cut: a long name whose extension is dropped can leave only its leading dots.
  if (name.empty() || name == "." || name == "..") name = "download";
  return name;
}

std::string windows_file_name(std::string name) {
  for (char& c : name) {
    if (c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*') c = '_';
  }
  std::size_t dot = name.find('.');
  if (is_windows_device(std::string_view(name).substr(0, dot))) name = "_" + name;
  return name;
}

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  std::size_t ext = extension_start(name);
  return std::string(name.substr(0, ext)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(ext));
}

DownloadPlace offered_place(std::string downloads_folder, std::string_view suggested) {
  return {.folder = std::move(downloads_folder), .name = safe_file_name(suggested)};
}

DownloadPlace chosen_place(const DownloadPlace& offered, std::string_view proposed,
                           std::string_view wanted) {
  if (wanted == proposed) return offered;
  return {.folder = folder_of(wanted), .name = safe_file_name(last_component(wanted))};
}

}  // namespace pravela::shell
