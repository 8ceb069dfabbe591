// The file of the user's answers to sites' permission requests, in the configuration folder under
// the identifier, in the format every shell reads (site_permissions.hpp). Read once, written whole
// after every new answer. UI thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pravela/shell/rules/page/site_permissions.hpp"

namespace pravela::shell::windows {

class SitePermissionFile {
 public:
  // The program's one file for `identifier`.
  static SitePermissionFile& of(const std::string& identifier);

  explicit SitePermissionFile(std::wstring path);

  std::optional<PermissionAnswer> find(const std::string& site, SitePermission kind);
  // Remembers the answer and writes the file. A file that did not read at start is moved aside
  // (".invalid") first, so that nothing of it is lost; a failure to write is reported and the
  // answer still holds until exit.
  void remember(const std::string& site, SitePermission kind, PermissionAnswer answer);
  // The site is asked again next time; written as `remember` writes.
  void forget(const std::string& site, SitePermission kind);
  std::vector<SiteSetting> settings();

 private:
  void load();
  void save();

  std::wstring path_;
  bool loaded_ = false;
  bool refused_ = false;  // the file at start did not read: it is kept aside at the first write
  RememberedPermissions answers_;
};

}  // namespace pravela::shell::windows
