/*
 * Keeps one identifier's site-permission answers in memory, backed by a JSON file in the user's
 * config folder. The file is read at the first call that needs it; lookups then use the copy in
 * memory, and a change rewrites the whole file. A file that cannot be read or parsed counts as no
 * answers, and is put aside before a save takes its place.
 */
#include "web/site_permission_file.hpp"

#include <iostream>
#include <map>
#include <memory>

#include <glib.h>

#include "common/config_file.hpp"
#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kFileName[] = "site-permissions.json";
constexpr std::size_t kMaxFileSize = 1 << 20;

}  // namespace

SitePermissionFile& SitePermissionFile::of(const std::string& identifier) {
  // Entries are not removed, so a returned reference stays valid and callers with the same
  // identifier share one set of answers.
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
  // Set before the read, so a failed load is not repeated over answers given since.
  loaded_ = true;
  Result<std::string> text = read_own_file(path_, kMaxFileSize);
  if (text && text->empty()) return;  // no answers yet
  Result<RememberedPermissions> read =
      text ? RememberedPermissions::parse(*text) : failure_of(text);
  if (!read) {
    refused_ = true;
    std::cerr << "The site permissions file " << path_ << " was not used (" << read.error().text
              << "): every site is asked again, and the file is kept aside at the next answer"
              << std::endl;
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
  save();
}

void SitePermissionFile::forget(const std::string& site, SitePermission kind) {
  load();
  if (answers_.forget(site, kind)) save();
}

std::vector<SiteSetting> SitePermissionFile::settings() {
  load();
  return answers_.settings();
}

void SitePermissionFile::save() {
  if (refused_) {
    // If this fails, refused_ stays set and the answers live in memory only; the next save tries
    // again.
    if (!keep_refused_file_aside(path_, "site permissions file")) return;
    refused_ = false;
  }
  if (Status written = write_file_atomically(path_, answers_.serialize()); !written) {
    std::cerr << "Cannot save the site permissions in " << path_ << ": " << written.error().text
              << std::endl;
  }
}

}  // namespace pravela::shell::gtk
