#include "web/private_folders.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <glib.h>

namespace pravela::shell::gtk {
namespace {

constexpr mode_t kOthersAndGroup = S_IRWXG | S_IRWXO;

// nftw has no user data: the first failure is kept here for the walk that is running (UI thread).
thread_local std::string walk_failure;

int tighten_entry(const char* path, const struct stat* info, int type, struct FTW*) noexcept {
  // Links are left alone: chmod would change whatever they point at.
  if (type == FTW_SL || type == FTW_SLN) return 0;
  if (type == FTW_DNR || type == FTW_NS) {
    walk_failure = std::string(path) + ": " + std::strerror(errno);
    return 1;
  }
  if ((info->st_mode & kOthersAndGroup) == 0) return 0;
  if (chmod(path, info->st_mode & 07777 & ~kOthersAndGroup) != 0) {
    walk_failure = std::string(path) + ": " + std::strerror(errno);
    return 1;
  }
  return 0;
}

}  // namespace

Status make_private_folder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return fail("cannot create " + folder + ": " + std::strerror(errno));
  }
  // A folder that is itself a link (the data moved to another disk) is made private where it
  // leads: that is where the login lands. Links inside it are still left alone.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
  if (real == nullptr) return fail("cannot find " + folder + ": " + std::strerror(errno));
  // The folder may be older than this rule, with the engine's 0755 folders and 0644 files.
  walk_failure.clear();
  if (nftw(real.get(), tighten_entry, 16, FTW_PHYS) != 0) {
    std::string reason =
        walk_failure.empty() ? std::string(real.get()) + ": " + std::strerror(errno) : walk_failure;
    return fail("cannot make the web data private: " + reason);
  }
  return {};
}

}  // namespace pravela::shell::gtk
