/*
 * Holds the user's permission answers in memory and mirrors them to one file per identifier.
 * Lookups and changes load the file first, which happens once; a change then writes the whole set
 * again. A file that did not read leaves the answers empty and sets `refused_`, which makes the
 * next save move that file aside before it writes.
 */
#include "web/site_permission_file.hpp"

#include <iostream>
#include <map>
#include <memory>

#include "common/wide.hpp"
#include "desktop/known_folders.hpp"
#include "desktop/own_files.hpp"

namespace pravela::shell::windows {
namespace {

constexpr wchar_t kFileName[] = L"site-permissions.json";
constexpr std::size_t kMaxFileSize = 1 << 20;

}  // namespace

SitePermissionFile& SitePermissionFile::of(const std::string& identifier) {
  // Entries are never erased, so a returned reference stays valid while the program runs. No lock
  // guards the map.
  static std::map<std::string, std::unique_ptr<SitePermissionFile>> files;
  auto& file = files[identifier];
  if (!file) {
    // Without a configuration folder the answers hold until exit: the path stays empty.
    Result<std::wstring> folder = user_config_folder();
    std::wstring path = folder ? *folder + L"\\" + to_wide(identifier) + L"\\" + kFileName : L"";
    file = std::make_unique<SitePermissionFile>(std::move(path));
  }
  return *file;
}

SitePermissionFile::SitePermissionFile(std::wstring path) : path_(std::move(path)) {}

void SitePermissionFile::load() {
  if (loaded_) return;
  // Set before the read, so that a file that fails is reported once and not read again at each
  // call.
  loaded_ = true;
  if (path_.empty()) return;
  Result<std::string> text = read_own_file(path_, kMaxFileSize);
  if (text && text->empty()) return;  // no answers yet
  // A failed read and a failed parse end in the same error, handled once below.
  Result<RememberedPermissions> read =
      text ? RememberedPermissions::parse(*text) : failure_of(text);
  if (!read) {
    refused_ = true;
    std::cerr << "The site permissions file " << to_utf8(path_) << " was not used ("
              << read.error().text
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
  if (path_.empty()) return;
  // The unread file still lies at `path_`, and writing now would replace it. If it cannot be
  // moved, `refused_` stays set, the answer holds in memory and the next save tries again.
  if (refused_) {
    if (Status aside = keep_aside(path_); !aside) {
      std::cerr << "The site permissions file stays unused and unchanged: " << aside.error().text
                << std::endl;
      return;
    }
    refused_ = false;
  }
  if (Status written = write_file_atomically(path_, answers_.serialize()); !written) {
    std::cerr << "Cannot save the site permissions in " << to_utf8(path_) << ": "
              << written.error().text << std::endl;
  }
}

}  // namespace pravela::shell::windows
