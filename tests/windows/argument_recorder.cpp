// A stand-in handler for the opener's test: registered for a scheme with a command line such as
// `"recorder.exe" C:\record.txt /m "%1"`, it writes every argument after the record file's
// name, one a line in UTF-8, as the system split the command line it was given.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 2) return 2;
  // Written whole under another name, then moved: the test never reads half a record.
  std::wstring record = arguments[1];
  std::wstring partial = record + L".part";
  FILE* file = _wfopen(partial.c_str(), L"wb");
  if (file == nullptr) return 3;
  for (int i = 2; i < count; ++i) std::fprintf(file, "%s\n", utf8(arguments[i]).c_str());
  std::fclose(file);
  LocalFree(arguments);
  return MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
