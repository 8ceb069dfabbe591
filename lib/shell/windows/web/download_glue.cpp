/*
 * Picks where a download lands and reports how it ended. start_download derives a name from the
 * web view's proposal, lets the hook redirect or refuse it, and claims the result by creating an
 * empty file whose path the web view then gets. The StartedDownload it returns must be handed to
 * finish_download, which clears an unused placeholder and tells the hook; nullopt means the
 * download was cancelled.
 */
#include "web/download_glue.hpp"

#include <algorithm>

#include "common/com_ptr.hpp"
#include "common/wide.hpp"
#include "desktop/known_folders.hpp"
#include "pravela/shell/rules/desktop/download_names.hpp"
#include "pravela/shell/rules/page/blank_page.hpp"

namespace pravela::shell::windows {
namespace {

std::string file_name_of(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L"\\/");
  return to_utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::string slashed(std::string path) {
  std::ranges::replace(path, '\\', '/');
  return path;
}

std::wstring join(const std::string& folder, const std::string& name) {
  std::wstring path = to_wide(folder);
  std::ranges::replace(path, L'/', L'\\');
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + to_wide(name);
}

bool exists(const std::wstring& path) {
  // Only the two not-found errors mean the name is free; any other failure, such as denied access,
  // counts as taken.
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
         (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND);
}

// The first name that nothing holds now: what the hook is shown.
std::wstring first_free(const DownloadPlace& place) {
  for (unsigned n = 0; n <= kMaxNameAlternatives; ++n) {
    std::wstring path = join(place.folder, numbered_name(place.name, n));
    if (!exists(path)) return path;
  }
  // With every alternative taken, the plain name is shown although it is in use; reserve makes the
  // binding choice.
  return join(place.folder, place.name);
}

// Creates the first free alternative, exclusively: from then on the name is the shell's.
std::optional<std::wstring> reserve(const DownloadPlace& place) {
  std::wstring folder = to_wide(place.folder);
  std::ranges::replace(folder, L'/', L'\\');
  if (!create_folders(folder)) return std::nullopt;
  for (unsigned n = 0; n <= kMaxNameAlternatives; ++n) {
    std::wstring path = join(place.folder, numbered_name(place.name, n));
    // CREATE_NEW tests and creates in one step, so a name taken since first_free looked is
    // skipped, not overwritten.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // The handle was opened without sharing, so it must be closed before the web view can write
      // to the file.
      CloseHandle(file);
      return path;
    }
    DWORD error = GetLastError();
    // Only a name clash moves on to the next number: with alternatives 0 and 1 present, 2 is
    // created. Other errors would not be cured by another name.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

url::Url source_of(ICoreWebView2DownloadStartingEventArgs* args) {
  ComPtr<ICoreWebView2DownloadOperation> operation;
  CoString address;
  if (SUCCEEDED(args->get_DownloadOperation(operation.out())) && operation &&
      SUCCEEDED(operation->get_Uri(address.out()))) {
    if (std::optional<url::Url> source = url::parse(to_utf8(address.get()))) return *source;
  }
  return blank_page();
}

// A hook that fails refuses the download.
bool hook_accepts(const DownloadHook& hook, DownloadEvent& event) {
  return guarded([&] { return hook(event) == DownloadAnswer::Accept; }, false);
}

void remove_if_empty(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Both size halves must be zero: a file of exactly 4 GiB has a low half of 0 but a high half of
  // 1.
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 &&
      data.nFileSizeLow == 0) {
    DeleteFileW(path.c_str());
  }
}

}  // namespace

std::optional<StartedDownload> start_download(ICoreWebView2DownloadStartingEventArgs* args,
                                              const DownloadHook& hook,
                                              const std::wstring& downloads_folder) {
  url::Url source = source_of(args);
  CoString proposed_by_view;
  std::string suggested;
  if (SUCCEEDED(args->get_ResultFilePath(proposed_by_view.out()))) {
    // Only the last path component is kept, so C:\Temp\report.pdf suggests report.pdf.
    suggested = file_name_of(proposed_by_view.get());
  }
  DownloadPlace place = offered_place(to_utf8(downloads_folder), suggested);
  place.name = windows_file_name(place.name);
  if (hook) {
    const std::wstring proposed = first_free(place);
    DownloadEvent event = DownloadRequested{source, to_utf8(proposed)};
    if (!hook_accepts(hook, event)) {
      args->put_Cancel(TRUE);
      return std::nullopt;
    }
    // The hook receives the event by reference, so this reads back whatever destination it left
    // there.
    const std::string& wanted = std::get<DownloadRequested>(event).destination;
    // Both paths get forward slashes first, so that separators alone never make them differ.
    place = chosen_place(place, slashed(to_utf8(proposed)), slashed(wanted));
    place.name = windows_file_name(place.name);
  }
  // Reserving after the hook's answer means a refused download leaves no placeholder behind.
  std::optional<std::wstring> path = reserve(place);
  if (!path) {
    args->put_Cancel(TRUE);
    return std::nullopt;
  }
  args->put_ResultFilePath(path->c_str());
  // The shell tells the user itself (through the hook); the web view's own list stays closed.
  args->put_Handled(TRUE);
  return StartedDownload{std::move(source), std::move(*path)};
}

void finish_download(const StartedDownload& started, COREWEBVIEW2_DOWNLOAD_STATE state,
                     const DownloadHook& hook) {
  const bool success = state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
  // A failed download that already wrote some bytes keeps its file.
  if (!success) remove_if_empty(started.path);
  if (!hook) return;
  DownloadEvent event = DownloadFinished{
      started.source, success ? std::optional<std::string>(to_utf8(started.path)) : std::nullopt,
      success};
  // The transfer is over, so the hook's answer changes nothing.
  ignore(hook_accepts(hook, event));
}

}  // namespace pravela::shell::windows
