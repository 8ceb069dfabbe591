// Starting with the session: the command line only the login entry gives, and the entries that
// give it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pravela/shell/rules/desktop/start_at_login.hpp"

namespace pravela::shell {
namespace {

// Covers both ends of starting with the session: recognising the command line, and writing the
// entries that produce it. A start counts as one at login only when the arguments are exactly the
// program and the option, so a link beside the option, in either order, makes it an ordinary
// start. The desktop entry carries that option on its Exec line and the run value carries it after
// the quoted path, so the spelling must stay the same in all three places.
TEST(StartAtLogin, OnlyTheProgramWithTheOptionAloneIsAStartAtLogin) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    bool at_login;
  };
  const Case cases[] = {
      {"the entry's", {"/usr/bin/pravela", "--autostart"}, true},
      {"a plain start", {"/usr/bin/pravela"}, false},
      {"no program path", {}, false},
      {"a deep link", {"/usr/bin/pravela", "pravela://panel/a"}, false},
      {"a deep link beside the option", {"/usr/bin/pravela", "--autostart", "pravela://x"}, false},
      {"the option after a link", {"/usr/bin/pravela", "pravela://x", "--autostart"}, false},
      {"the option as a link's text", {"/usr/bin/pravela", "pravela://--autostart"}, false},
      {"another spelling", {"/usr/bin/pravela", "--autostart=1"}, false},
      {"upper case", {"/usr/bin/pravela", "--AUTOSTART"}, false},
      {"the option as the program", {"--autostart"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(started_at_login(c.argv), c.at_login) << c.name;
}

// Two layers of escaping apply in turn: a quote in the path first becomes \" and then \\", and a
// single backslash ends as four. A percent sign is doubled because Exec reads it as the start of a
// field code, and that alone needs no quotes. An empty argument becomes a pair of quotes, or it
// would vanish from the command.
TEST(StartAtLogin, ExecArgumentsAreQuotedAsLaunchersReadThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/pravela", "/usr/bin/pravela"},
      {"--autostart", "--autostart"},
      {"/opt/My Apps/pravela", R"("/opt/My Apps/pravela")"},
      // Inside quotes a backslash escapes `"`, backquote, `$` and `\`; the string key doubles
      // every backslash again.
      {R"(/home/a"b/p)", R"("/home/a\\"b/p")"},
      {"/home/$USER/p", R"("/home/\\$USER/p")"},
      {R"(/home/a\b/p)", R"("/home/a\\\\b/p")"},
      {"/home/a`b/p", R"("/home/a\\`b/p")"},
      {"/home/100%/p", "/home/100%%/p"},
      {"/home/a'b/p", R"("/home/a'b/p")"},
      {"", R"("")"},
      {"/a\nb", R"("/a\nb")"},
  };
  for (auto [argument, exec] : cases) EXPECT_EQ(desktop_exec_argument(argument), exec) << argument;
}

TEST(StartAtLogin, TheAutostartFileStartsTheProgramWithTheOptionAndIsInertWithoutIt) {
  std::string text = autostart_desktop_entry(
      {.name = "Pravela", .executable = "/opt/My Apps/pravela", .icon = "br.com.pravela.desktop"});
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  // The searches include the line breaks on both sides, so the whole line must match. The path is
  // quoted in Exec, which is a command line, but not in TryExec, which holds just a path.
  EXPECT_NE(text.find("\nExec=\"/opt/My Apps/pravela\" --autostart\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nTryExec=/opt/My Apps/pravela\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Pravela\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=br.com.pravela.desktop\n"), std::string::npos) << text;
  EXPECT_TRUE(autostart_entry_enabled(text));
}

// Only an explicit switch turns an entry off, so an empty text counts as enabled. Spaces around
// the equals sign and a carriage return at the line's end are tolerated, and a Hidden line before
// the entry's group header is ignored.
TEST(StartAtLogin, ASessionSwitchesAnEntryOffWithoutRemovingIt) {
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nExec=p --autostart\n", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden = true\r\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      // Only the entry's own group counts.
      {"[Desktop Entry]\nExec=p\n[Desktop Action x]\nHidden=true\n", true},
      {"Hidden=true\n[Desktop Entry]\nExec=p", true},
      {"", true},
  };
  for (auto [text, enabled] : cases) EXPECT_EQ(autostart_entry_enabled(text), enabled) << text;
}

// The quotes keep a path with a space together as one argument. Backslashes stay single here,
// unlike in the Exec line.
TEST(StartAtLogin, TheRunValueQuotesThePathAndAddsTheOption) {
  EXPECT_EQ(run_value_command(R"(C:\Users\Zé Silva\AppData\Local\Pravela\pravela-desktop.exe)"),
            R"("C:\Users\Zé Silva\AppData\Local\Pravela\pravela-desktop.exe" --autostart)");
}

}  // namespace
}  // namespace pravela::shell
