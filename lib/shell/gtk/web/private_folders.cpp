#include "web/private_folders.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <glib.h>

namespace pravela::shell::gtk {
namespace {

constexpr mode_t kOthersAndGroup = S_IRWXG | S_IRWXO;
// Left in the program's folder once its older content is private; its presence is all it says.
constexpr const char* kTightenedMark = ".modos-privados";
constexpr int kOpenFolders = 16;  // descriptors the walk may keep open at once

// nftw has no user data: the first failure is kept here for the walk that is running on this
// thread.
thread_local std::string walk_failure;

std::string failure(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

// Takes group and other access from one path that is not a link (lstat), keeping its other bits.
Status tighten(const std::string& path, const struct stat& info) {
  if ((info.st_mode & kOthersAndGroup) == 0) return {};
  if (chmod(path.c_str(), info.st_mode & 07777 & ~kOthersAndGroup) != 0) return fail(failure(path));
  return {};
}

int tighten_entry(const char* path, const struct stat* info, int type, struct FTW*) noexcept {
  // Links are left alone: chmod would change whatever they point at.
  if (type == FTW_SL || type == FTW_SLN) return 0;
  if (type == FTW_DNR || type == FTW_NS) {
    walk_failure = failure(path);
    return 1;
  }
  if (Status done = tighten(path, *info); !done) {
    walk_failure = done.error().text;
    return 1;
  }
  return 0;
}

Result<std::string> real_path(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
  if (real == nullptr) return fail("cannot find " + failure(folder));
  return std::string(real.get());
}

// The engine's folder, made 0700 when missing and tightened when it is a real folder; a link or
// a file there is the user's doing and is left alone.
Status make_engine_folder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return fail("cannot create " + failure(path));
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return fail(failure(path));
  if (!S_ISDIR(info.st_mode)) return {};
  return tighten(path, info);
}

}  // namespace

Status make_private_folder(const std::string& folder, const std::string& engine) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    return fail("cannot create " + failure(folder));
  // A folder that is itself a link (the data moved to another disk) is made private where it
  // leads: that is where the login lands.
  Result<std::string> real = real_path(folder);
  if (!real) return failure_of(real);
  struct stat info {};
  if (stat(real->c_str(), &info) != 0) return fail(failure(*real));
  if (Status done = tighten(*real, info); !done) {
    return fail("cannot make the web data private: " + done.error().text);
  }
  if (Status done = make_engine_folder(*real + "/" + engine); !done) {
    return fail("cannot make the web data private: " + done.error().text);
  }
  return {};
}

Status tighten_older_content_once(const std::string& folder, const std::string& engine) {
  Result<std::string> real = real_path(folder);
  if (!real) return failure_of(real);
  const std::string mark = *real + "/" + kTightenedMark;
  if (access(mark.c_str(), F_OK) == 0) return {};
  // The folder may be older than this rule, with the engine's 0755 folders and 0644 files.
  walk_failure.clear();
  const std::string root = *real + "/" + engine;
  if (nftw(root.c_str(), tighten_entry, kOpenFolders, FTW_PHYS | FTW_MOUNT) != 0) {
    std::string reason = walk_failure.empty() ? failure(root) : walk_failure;
    return fail("cannot make the older web data private: " + reason);
  }
  int made = open(mark.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made < 0) return fail("cannot remember that the web data is private: " + failure(mark));
  close(made);
  return {};
}

}  // namespace pravela::shell::gtk
