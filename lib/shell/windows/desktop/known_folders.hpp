// The user's folders as the system names them.
#pragma once

#include <string>

#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {

// The per-user configuration folder (roaming application data), e.g. C:\Users\u\AppData\Roaming.
Result<std::wstring> user_config_folder();
// The per-user folder for data that stays on this machine (local application data): the web
// view's profile, which must not roam with the user.
Result<std::wstring> user_local_data_folder();
// The Downloads known folder, wherever the user moved it.
Result<std::wstring> downloads_folder();
// Makes the folder and its parents; success when it exists already.
Status create_folders(const std::wstring& folder);

}  // namespace pravela::shell::windows
