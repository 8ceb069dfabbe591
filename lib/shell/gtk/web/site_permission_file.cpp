#include "web/site_permission_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <map>
#include <memory>

#include <glib.h>
#include <glib/gstdio.h>

#include "common/config_file.hpp"
#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kFileName[] = "site-permissions.json";
constexpr std::size_t kMaxFileSize = 1 << 20;

// Anything but a small regular file is refused (a pipe would block, a device never end).
Result<std::string> read_small_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    return fail(g_strerror(errno));
  }
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::size_t>(info.st_size) > kMaxFileSize) {
    ::close(fd);
    return fail("not a small regular file");
  }
  text.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  while (filled < text.size()) {
    ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  text.resize(filled);
  return text;
}

}  // namespace

SitePermissionFile& SitePermissionFile::of(const std::string& identifier) {
  static std::map<std::string, std::unique_ptr<SitePermissionFile>> files;
  auto& file = files[identifier];
  if (!file) {
    std::string path = take_string(
        g_build_filename(g_get_user_config_dir(), identifier.c_str(), kFileName, nullptr));
    file = std::make_unique<SitePermissionFile>(std::move(path));
  }
  return *file;
}

SitePermissionFile::SitePermissionFile(std::string path) : path_(std::move(path)) {}

void SitePermissionFile::load() {
  if (loaded_) return;
  loaded_ = true;
  Result<std::string> text = read_small_file(path_);
  if (text && text->empty()) return;  // no answers yet
  Result<RememberedPermissions> read =
      text ? RememberedPermissions::parse(*text) : std::unexpected(text.error());
  if (!read) {
    refused_ = true;
    std::cerr << "The site permissions file " << path_ << " was not used (" << read.error().text
              << "): every site is asked again, and the file is kept as " << path_
              << ".invalid at the next answer" << std::endl;
    return;
  }
  answers_ = std::move(*read);
}

std::optional<PermissionAnswer> SitePermissionFile::find(const std::string& site,
                                                         SitePermission kind) {
  load();
  return answers_.find(site, kind);
}

void SitePermissionFile::remember(const std::string& site, SitePermission kind,
                                  PermissionAnswer answer) {
  load();
  answers_.remember(site, kind, answer);
  if (refused_) {
    std::string aside = path_ + ".invalid";
    if (g_rename(path_.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
      std::cerr << "Cannot keep the unreadable site permissions file aside (" << g_strerror(errno)
                << "): the answer holds until the program exits" << std::endl;
      return;
    }
    refused_ = false;
  }
  if (Status written = write_file_atomically(path_, answers_.serialize()); !written) {
    std::cerr << "Cannot save the site permissions in " << path_ << ": " << written.error().text
              << std::endl;
  }
}

}  // namespace pravela::shell::gtk
