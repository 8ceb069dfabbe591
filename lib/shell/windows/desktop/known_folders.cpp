/*
 * Finds the user's folders through the system's known-folder identifiers and creates folders on
 * request. The three lookups share one helper, which turns a failed or empty answer into an error
 * naming the folder.
 */
#include "desktop/known_folders.hpp"

#include <windows.h>

#include <shlobj.h>

#include <knownfolders.h>

#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

Result<std::wstring> known_folder(const KNOWNFOLDERID& id, const char* name) {
  PWSTR path = nullptr;
  HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
  std::wstring folder = SUCCEEDED(result) && path != nullptr ? path : L"";
  // The path must be freed even when the call failed; freeing null does nothing. The text has been
  // copied by now.
  CoTaskMemFree(path);
  if (FAILED(result) || folder.empty()) {
    return fail(std::string("the ") + name + " folder is unknown: " + hresult_text(result));
  }
  return folder;
}

}  // namespace

Result<std::wstring> user_config_folder() {
  return known_folder(FOLDERID_RoamingAppData, "application data");
}

Result<std::wstring> user_local_data_folder() {
  return known_folder(FOLDERID_LocalAppData, "local application data");
}

Result<std::wstring> downloads_folder() {
  return known_folder(FOLDERID_Downloads, "Downloads");
}

Status create_folders(const std::wstring& folder) {
  int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS) {
    // "Already exists" is also reported when a file has that name, so success requires that the
    // path is a directory.
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return {};
    }
  }
  return fail("cannot create " + to_utf8(folder) + ": " + error_text(static_cast<DWORD>(result)));
}

}  // namespace pravela::shell::windows
