/*
 * Reads small files with the checks made on the open handle, and writes them by filling a
 * temporary file beside the target and renaming it over the old one. A write cut short therefore
 * leaves the old file whole, plus a leftover that remove_interrupted_writes finds by its name. The
 * suffix made by temporary_suffix and the pattern tested there have to change together.
 */
#include "desktop/own_files.hpp"

#include <windows.h>

#include <cwctype>
#include <random>

#include "common/wide.hpp"
#include "desktop/known_folders.hpp"

namespace pravela::shell::windows {
namespace {

// Owns one handle. close() ends it early and marks it invalid, so the destructor does not close it
// a second time.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  void close() {
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// A bare file name gives ".", the current folder, so that callers can always append a separator
// and a name.
std::wstring folder_of(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring name_of(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The padding keeps the length fixed: 0x1a2b gives ".tmp00001a2b", 12 units and the terminator in
// a buffer of 16.
std::wstring temporary_suffix() {
  std::random_device random;
  wchar_t suffix[16];
  swprintf(suffix, 16, L".tmp%08x", static_cast<unsigned>(random()));
  return suffix;
}

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// A missing file and an empty one both give an empty string, so the caller cannot tell them apart.
Result<std::string> read_own_file(const std::wstring& path, long long max_size) {
  // Opened without following a link and checked on the handle: a pipe or a device would hold
  // start-up, a huge file would be read without end.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    if (is_missing(GetLastError())) return std::string();
    return fail(last_error_text("cannot open " + to_utf8(path)));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // Since the open did not follow a link, a link shows here by its own reparse attribute.
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return fail("it is not a plain file");
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > max_size) {
    return fail("it is not a small file");
  }
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t filled = 0;
  // ReadFile may return fewer bytes than asked for, so it is called until the text is full.
  while (filled < text.size()) {
    DWORD got = 0;
    if (!ReadFile(file.get(), text.data() + filled, static_cast<DWORD>(text.size() - filled), &got,
                  nullptr) ||
        got == 0) {
      break;  // shrunk meanwhile, or unreadable: what was read is judged as is
    }
    filled += got;
  }
  text.resize(filled);
  return text;
}

Status write_file_atomically(const std::wstring& path, std::string_view text) {
  if (Status folder = create_folders(folder_of(path)); !folder) return folder;
  const std::wstring temporary = path + temporary_suffix();
  // CREATE_NEW fails on a name that exists, so a file left by another write is not overwritten.
  FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return fail(last_error_text("cannot create " + to_utf8(temporary)));
  DWORD written = 0;
  // A text of 4 GiB or more would be cut by the cast; the comparison with the full size then
  // reports the write as incomplete.
  bool complete =
      WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size() && FlushFileBuffers(file.get());
  // Taken before close and DeleteFileW, which may change the thread's last error.
  std::string failure = complete ? std::string() : last_error_text("cannot write " + to_utf8(path));
  // The file was opened without sharing, so the rename would fail while this handle is open.
  file.close();
  if (complete && !MoveFileExW(temporary.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    complete = false;
    failure = last_error_text("cannot replace " + to_utf8(path));
  }
  if (!complete) {
    DeleteFileW(temporary.c_str());
    return fail(failure);
  }
  return {};
}

// Only a taken name leads to the next try: ".invalid", then ".invalid-2" up to ".invalid-100".
// Another error ends the search at once.
Status keep_aside(const std::wstring& path) {
  constexpr int kNames = 100;
  for (int n = 1; n <= kNames; ++n) {
    std::wstring aside = path + L".invalid" + (n == 1 ? std::wstring() : L"-" + std::to_wstring(n));
    // Without MOVEFILE_REPLACE_EXISTING: a name that is taken is never written over.
    if (MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
    if (is_missing(error)) return {};  // gone meanwhile: nothing left to keep
    return fail(last_error_text("cannot move " + to_utf8(path) + " aside"));
  }
  return fail("every name up to " + to_utf8(path) + ".invalid-100 is taken");
}

void remove_interrupted_writes(const std::wstring& path) {
  const std::wstring folder = folder_of(path);
  const std::wstring prefix = name_of(path) + L".tmp";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    // The search ignores case and can also match short names, so the name is tested again: for
    // "zoom.json", "zoom.json.tmp1a2b3c4d" passes (13 + 8 units) and "zoom.json.tmp-old" does not.
    // Here continue still runs the loop's condition, which fetches the next file.
    if (name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool hex = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) hex = hex && std::iswxdigit(name[i]);
    bool plain =
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    // What cannot be removed stays for the next start.
    if (hex && plain) DeleteFileW((folder + L"\\" + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace pravela::shell::windows
