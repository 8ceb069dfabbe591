/*
 * Reads, replaces and sets aside small files. Reading accepts only a regular file within a size
 * limit and treats a missing one as empty. Writing goes through a temporary file and a rename, so
 * a reader finds either the old text or the new. A refused file can be moved to a free name beside
 * it, and temporary files left by interrupted writes are found by the shape of their names.
 */
#include "common/config_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include "common/gobject_ptr.hpp"
#include "common/no_replace_move.hpp"

namespace pravela::shell::gtk {

// O_NOFOLLOW makes a symbolic link at the end of the path fail with ELOOP, and O_NONBLOCK keeps
// open() from waiting on a FIFO that has no writer.
Result<std::string> read_own_file(const std::string& path, std::size_t max_size) {
  // Checked on the file actually opened, before reading.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    return fail(errno == ELOOP ? "it is a symbolic link" : g_strerror(errno));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::size_t>(info.st_size) > max_size) {
    ::close(fd);
    return fail(S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a small regular file");
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // shrunk meanwhile, or unreadable: what was read is judged as is
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Cuts the zero bytes left over when the file shrank; text added after fstat() is not read.
  text.resize(filled);
  return text;
}

// A refused file looks like a missing or empty one here; read_own_file() gives the reason.
std::string read_small_file(const std::string& path, std::size_t max_size) {
  return read_own_file(path, max_size).value_or(std::string());
}

Result<std::string> keep_aside(const std::string& path) {
  constexpr int kNames = 100;
  // Tries ".invalid", then ".invalid-2" up to ".invalid-100". Only a taken name leads to the next,
  // so files kept earlier are not overwritten.
  for (int n = 1; n <= kNames; ++n) {
    std::string aside = path + ".invalid" + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (move_without_replacing(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str()) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return std::string();  // gone meanwhile: nothing left to keep
    return fail(std::string("cannot move it to ") + aside + ": " + g_strerror(errno));
  }
  return fail("every name up to " + path + ".invalid-" + std::to_string(kNames) + " is taken");
}

// True also covers a file that vanished meanwhile, which gets no message.
bool keep_refused_file_aside(const std::string& path, std::string_view what) {
  Result<std::string> aside = keep_aside(path);
  if (!aside) {
    std::cerr << "Cannot keep the unreadable " << what << " aside (" << aside.error().text
              << "): the change holds until the program exits" << std::endl;
    return false;
  }
  if (!aside->empty())
    std::cerr << "The unreadable " << what << " is kept as " << *aside << std::endl;
  return true;
}

Status write_file_atomically(const std::string& path, std::string_view text) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
    return fail(std::string("cannot create ") + folder.get() + ": " + g_strerror(errno));
  }
  GErrorPtr error;
  // CONSISTENT: a temporary file renamed over the old one; DURABLE: flushed before the rename.
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                0600, error.out())) {
    return fail(error.message());
  }
  return {};
}

void remove_interrupted_writes(const std::string& path) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  GCharPtr base(g_path_get_basename(path.c_str()));
  const std::string prefix = std::string(base.get()) + ".";
  GDir* dir = g_dir_open(folder.get(), 0, nullptr);
  if (dir == nullptr) return;  // no folder yet: nothing was ever written
  std::vector<std::string> stale;
  while (const gchar* name = g_dir_read_name(dir)) {
    std::string_view entry = name;
    // GLib's temporary names add a dot and six characters: for "zoom.json" the prefix has 10
    // characters and a match has 16. A file kept as "zoom.json.invalid" has seven after the dot
    // and is passed over.
    if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) continue;
    if (std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                    [](char c) { return g_ascii_isalnum(c); })) {
      stale.emplace_back(name);
    }
  }
  g_dir_close(dir);
  // Removal waits until the folder is closed, so the listing does not change while it is read.
  for (const std::string& name : stale) {
    GCharPtr full(g_build_filename(folder.get(), name.c_str(), nullptr));
    struct stat info {};
    // Only a regular file is one of ours; what cannot be removed stays for the next start.
    if (::lstat(full.get(), &info) == 0 && S_ISREG(info.st_mode)) (void)g_unlink(full.get());
  }
}

}  // namespace pravela::shell::gtk
