/*
 * Writes the entries that start the program at login, reads back whether such an entry is enabled,
 * and recognises a start made through one. Both the desktop entry and the Windows command pass
 * kLoginOption, which started_at_login expects as the sole argument. Text in the Exec line is
 * escaped twice: first as a quoted argument, then as a string value of the file.
 */
#include "pravela/shell/rules/desktop/start_at_login.hpp"

#include <algorithm>

namespace pravela::shell {
namespace {

// Characters that make an Exec argument need quotes, as session launchers read the key.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped by a backslash inside the quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// A raw newline in a value would end its line and let the rest be read as another key.
std::string string_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  const std::string_view blanks = " \t\r";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool started_at_login(std::span<const std::string> argv) {
  return argv.size() == 2 && argv[1] == kLoginOption;
}

std::string desktop_exec_argument(std::string_view argument) {
  std::string exec;
  // Without quotes an empty argument would disappear from the command line.
  bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (quoted) exec += '"';
  for (char c : argument) {
    if (quoted && kEscapedInQuotes.find(c) != std::string_view::npos) exec += '\\';
    exec += c;
    if (c == '%') exec += '%';  // a field code otherwise
  }
  if (quoted) exec += '"';
  // The file's own escaping comes last, over the quoting: one backslash in the argument becomes
  // two inside the quotes and four in the file.
  return string_value(exec);
}

std::string autostart_desktop_entry(const LoginEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + string_value(entry.name) + "\n";
  text += "Icon=" + string_value(entry.icon) + "\n";
  text += "TryExec=" + string_value(entry.executable) + "\n";
  text += "Exec=" + desktop_exec_argument(entry.executable) + " " +
          desktop_exec_argument(kLoginOption) + "\n";
  text += "Terminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

// An entry counts as enabled unless a key in its main group turns it off, so an empty text or a
// missing key gives true.
bool autostart_entry_enabled(std::string_view text) {
  bool in_entry = false;
  while (!text.empty()) {
    // A last line without a newline runs to the end of the text; the clamp below keeps the removal
    // within what is left.
    std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with('[')) {
      // Each group header resets this, so the same keys under another group are ignored.
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    std::size_t equals = line.find('=');
    if (!in_entry || equals == std::string_view::npos) continue;
    std::string_view key = trimmed(line.substr(0, equals));
    std::string_view value = trimmed(line.substr(equals + 1));
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  return true;
}

std::string run_value_command(std::string_view executable) {
  // A Windows path holds no double quote: the quotes keep a path with spaces one argument.
  return "\"" + std::string(executable) + "\" " + std::string(kLoginOption);
}

}  // namespace pravela::shell
