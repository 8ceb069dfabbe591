// Where a download's bytes live until it is complete. WebKit writes `<destination>.wkdownload`
// with a call that follows a symbolic link and keeps a `~` backup, then renames it onto the
// destination: pointed at Downloads itself, a link planted there (an unpacked archive can carry
// one) would send the bytes to any file the user owns. So WebKit only ever writes inside a folder
// the program has just made for that download, and the finished file is moved into place under a
// name that nothing holds.
#pragma once

#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

class PrivateDownloadFolder {
 public:
  // Makes a new empty folder, mode 0700, inside `beside` (created if missing), so the finished
  // file moves on the same file system.
  static Result<PrivateDownloadFolder> create(const std::string& beside);
  PrivateDownloadFolder(PrivateDownloadFolder&& other) noexcept;
  PrivateDownloadFolder& operator=(PrivateDownloadFolder&& other) noexcept;
  PrivateDownloadFolder(const PrivateDownloadFolder&) = delete;
  PrivateDownloadFolder& operator=(const PrivateDownloadFolder&) = delete;
  // Removes the folder and whatever WebKit left in it.
  ~PrivateDownloadFolder();

  const std::string& path() const { return path_; }

  // Moves the regular file `name` of this folder into `folder` under `name`, or the first numbered
  // alternative nothing holds (never replacing, never through a link). Answers the final path.
  Result<std::string> move_out(std::string_view name, const std::string& folder);

 private:
  explicit PrivateDownloadFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// The first name in `folder`, "name" or "name (n).ext", that nothing holds now: the proposal
// shown before the download starts (the move decides at the end).
std::string first_free_path(const std::string& folder, std::string_view name);

}  // namespace pravela::shell::gtk
