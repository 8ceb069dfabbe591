// Starting with the user's session: the system's entry that starts the program at login (an XDG
// autostart file on Linux, the per-user Run value on Windows) and how the program knows it was
// started that way. The entry gives the program one option of its own and nothing else; no other
// way of starting it (a deep link, a second launch forwarding its command line) can give that
// command line, and the option changes nothing but how the program first shows itself.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pravela::shell {

inline constexpr std::string_view kLoginOption = "--autostart";

// Whether a process's own command line is the login entry's: the program and the option, alone.
bool started_at_login(std::span<const std::string> argv);

// One argument of a desktop entry's Exec key, quoted as session launchers read it when
// it holds a reserved character, and written as the value of a string key (backslashes
// doubled again, "%" as "%%", no line break).
std::string desktop_exec_argument(std::string_view argument);

struct LoginEntry {
  std::string name;        // the program's name, as the session's settings list it
  std::string executable;  // the absolute path of the running program
  std::string icon;        // an icon name
};

// The autostart file's text. TryExec keeps a file the program's removal left behind inert.
std::string autostart_desktop_entry(const LoginEntry& entry);

// Whether an autostart file's text starts the program: a session's settings switch an entry off
// with Hidden=true or X-GNOME-Autostart-enabled=false rather than removing it.
bool autostart_entry_enabled(std::string_view text);

// The Run value's command line: the quoted program path and the option.
std::string run_value_command(std::string_view executable);

}  // namespace pravela::shell
