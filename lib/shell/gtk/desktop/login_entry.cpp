/*
 * Keeps the start-at-login setting in one file: its presence and content are the state, and
 * nothing is cached, so each question looks at the disk again. Turning the setting on writes a
 * fresh entry for the program now running; turning it off removes the file.
 */
#include "desktop/login_entry.hpp"

#include <cerrno>
#include <cstring>

#include <glib.h>
#include <glib/gstdio.h>

#include "common/config_file.hpp"
#include "common/gobject_ptr.hpp"
#include "pravela/shell/rules/desktop/start_at_login.hpp"

namespace pravela::shell::gtk {
namespace {

// An autostart file is a few lines; anything larger is not ours to read.
constexpr std::size_t kMaxEntrySize = 64 * 1024;

// For the identifier org.example.app this gives autostart/org.example.app.desktop under the user's
// configuration folder.
std::string entry_path(const std::string& identifier) {
  GFreePtr<gchar> path(g_build_filename(g_get_user_config_dir(), "autostart",
                                        (identifier + ".desktop").c_str(), nullptr));
  return path.get();
}

// The running program, as the session will start it: the link the kernel keeps to its file.
Result<std::string> running_program() {
  GErrorPtr error;
  GFreePtr<gchar> path(g_file_read_link("/proc/self/exe", error.out()));
  if (!path) return fail("cannot tell where the program is: " + error.message());
  return std::string(path.get());
}

}  // namespace

// path_ is built from the member, as the parameter has been moved from by then; identifier_ must
// therefore stay declared before path_.
LoginEntry::LoginEntry(std::string identifier, std::string product_name)
    : identifier_(std::move(identifier)),
      product_name_(std::move(product_name)),
      path_(entry_path(identifier_)) {}

Result<bool> LoginEntry::enabled() const {
  if (!g_file_test(path_.c_str(), G_FILE_TEST_EXISTS)) return false;
  Result<std::string> text = read_own_file(path_, kMaxEntrySize);
  if (!text) return fail("cannot read " + path_ + ": " + text.error().text);
  return autostart_entry_enabled(*text);
}

Status LoginEntry::set_enabled(bool on) const {
  if (!on) {
    // A file that is already gone counts as success, so the setting can be turned off twice.
    if (g_unlink(path_.c_str()) != 0 && errno != ENOENT) {
      return fail("cannot remove " + path_ + ": " + std::strerror(errno));
    }
    return {};
  }
  Result<std::string> program = running_program();
  if (!program) return failure_of(program);
  std::string text =
      autostart_desktop_entry({.name = product_name_, .executable = *program, .icon = identifier_});
  return write_file_atomically(path_, text);
}

}  // namespace pravela::shell::gtk
