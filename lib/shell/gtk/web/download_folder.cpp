/*
 * Gives a download a folder of its own and later moves the finished file to its destination under
 * a name that is still free. A PrivateDownloadFolder owns the directory in path_, and an empty
 * path_ means it owns nothing. Destroying or overwriting the object removes the directory with the
 * files left in it, so move_out has to come first.
 */
#include "web/download_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <glib.h>

#include "common/gobject_ptr.hpp"
#include "common/no_replace_move.hpp"
#include "pravela/shell/rules/desktop/download_names.hpp"

namespace pravela::shell::gtk {
namespace {

std::string join(const std::string& folder, std::string_view name) {
  return take_string(g_build_filename(folder.c_str(), std::string(name).c_str(), nullptr));
}

// Empties the folder (files only: nothing in it is the user's) and removes it.
void remove_folder(const std::string& path) {
  // With O_NOFOLLOW a symbolic link put at this path is not opened, so the files it leads to are
  // not deleted.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // On success the stream owns fd and closedir closes it; only a failed fdopendir leaves fd to
    // be closed by hand.
    if (DIR* dir = ::fdopendir(fd)) {
      while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        (void)::unlinkat(::dirfd(dir), entry->d_name, 0);  // what cannot go stays, named
      }
      ::closedir(dir);
    } else {
      ::close(fd);
    }
  }
  (void)::rmdir(path.c_str());
}

}  // namespace

Result<PrivateDownloadFolder> PrivateDownloadFolder::create(const std::string& beside) {
  if (g_mkdir_with_parents(beside.c_str(), 0755) != 0) {
    return fail("cannot create the folder " + beside + ": " + std::strerror(errno));
  }
  // mkdtemp makes a new folder, 0700, and never follows or reuses an existing name.
  std::string pattern = join(beside, ".pravela-download-XXXXXX");
  // Writes the chosen name over the X characters in place, so pattern then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return fail("cannot create a download folder in " + beside + ": " + std::strerror(errno));
  }
  return PrivateDownloadFolder(std::move(pattern));
}

// The exchange leaves the source's path empty, so its destructor does not remove the folder that
// now belongs here.
PrivateDownloadFolder::PrivateDownloadFolder(PrivateDownloadFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

PrivateDownloadFolder& PrivateDownloadFolder::operator=(PrivateDownloadFolder&& other) noexcept {
  // Without this test, assigning an object to itself would delete its own folder.
  if (this != &other) {
    if (!path_.empty()) remove_folder(path_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrivateDownloadFolder::~PrivateDownloadFolder() {
  if (!path_.empty()) remove_folder(path_);
}

Result<std::string> PrivateDownloadFolder::move_out(std::string_view name,
                                                    const std::string& folder) {
  std::string file(name);
  int from = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) return fail("the download folder " + path_ + " is gone");
  struct stat info {};
  // The link itself is examined, not its target, so a symbolic link or a directory is refused like
  // a missing file.
  if (::fstatat(from, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
    ::close(from);
    return fail("the download left no file named " + file);
  }
  int to = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (to < 0) {
    // Kept before close, which may change errno.
    std::string reason = std::strerror(errno);
    ::close(from);
    return fail("cannot open the folder " + folder + ": " + reason);
  }
  // This error stands only if every candidate, from 0 up to and including kMaxNameAlternatives, is
  // taken.
  Result<std::string> moved = fail("no free name for " + file + " in " + folder);
  for (unsigned n = 0; n <= kMaxNameAlternatives; ++n) {
    std::string candidate = numbered_name(file, n);
    if (move_without_replacing(from, file.c_str(), to, candidate.c_str()) == 0) {
      moved = join(folder, candidate);
      break;
    }
    // Only a taken name is worth another number; any other error ends the search.
    if (errno != EEXIST) {
      moved = fail("cannot move the download to " + join(folder, candidate) + ": " +
                   std::strerror(errno));
      break;
    }
  }
  ::close(to);
  ::close(from);
  return moved;
}

// Only looks and reserves nothing, so the name may be taken by the time it is used. Because of
// lstat, a dangling link counts as taken, as does a path that fails with anything but ENOENT. If
// no candidate is free, the unnumbered path is returned.
std::string first_free_path(const std::string& folder, std::string_view name) {
  struct stat info {};
  for (unsigned n = 0; n <= kMaxNameAlternatives; ++n) {
    std::string path = join(folder, numbered_name(name, n));
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return path;
  }
  return join(folder, name);
}

}  // namespace pravela::shell::gtk
