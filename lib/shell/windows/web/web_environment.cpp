#include "web/web_environment.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/wide.hpp"
#include "pravela/shell/texts.hpp"
#include "web/com_callback.hpp"

namespace pravela::shell::windows {
namespace {

using GetVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);
using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// Making the environment starts the runtime's browser process: seconds on a cold machine.
constexpr std::chrono::seconds kEnvironmentTimeout{60};

struct Loader {
  GetVersion get_version = nullptr;
  CreateEnvironment create = nullptr;
};

constexpr std::wstring_view kLoaderFile = L"WebView2Loader.dll";

// The executable's folder, with its separator at the end; empty when it cannot be read.
std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  // Long paths: the buffer grows until the whole path fits, up to the system's limit.
  while (path.size() <= 32768) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      std::size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    }
    path.resize(path.size() * 2);
  }
  return {};
}

Result<Loader> load_loader() {
  // The loader ships next to the executable and is taken from there only: a copy anywhere on the
  // search path (the working folder, PATH, the system's folders) would run inside the program
  // with its rights. A missing one is a clear start-up failure that names the folder, not the
  // system's "DLL not found" dialog before main.
  std::wstring folder = program_folder();
  if (folder.empty()) return fail(last_error_text("the program's folder cannot be read"));
  std::wstring path = folder + std::wstring(kLoaderFile);
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return fail("WebView2Loader.dll is not in the program's folder (" + to_utf8(folder) +
                "); reinstall the program");
  }
  // Its own dependencies come from the same two places.
  HMODULE module =
      LoadLibraryExW(std::wstring(kLoaderFile).c_str(), nullptr,
                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return fail(last_error_text("WebView2Loader.dll cannot be loaded"));
  Loader loader;
  loader.get_version = reinterpret_cast<GetVersion>(reinterpret_cast<void*>(
      GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
  loader.create = reinterpret_cast<CreateEnvironment>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  if (loader.get_version == nullptr || loader.create == nullptr) {
    return fail("WebView2Loader.dll lacks the functions the program needs");
  }
  return loader;
}

}  // namespace

Result<std::unique_ptr<WebEnvironment>> WebEnvironment::create(const std::wstring& data_folder) {
  Result<Loader> loader = load_loader();
  if (!loader) return failure_of(loader);
  LPWSTR version = nullptr;
  HRESULT found = loader->get_version(nullptr, &version);
  std::string version_text = version != nullptr ? to_utf8(version) : std::string();
  CoTaskMemFree(version);
  if (FAILED(found) || version_text.empty()) {
    return fail(std::string(text(Text::NoWebRuntime)) +
                (FAILED(found) ? " (" + hresult_text(found) + ")" : std::string()));
  }

  std::unique_ptr<WebEnvironment> made(new WebEnvironment());
  made->version_ = version_text;
  std::optional<HRESULT> outcome;
  using Completed = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                            ICoreWebView2Environment*>;
  HRESULT started = Completed::attach(
      [&](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        outcome = result;
        if (SUCCEEDED(result) && environment != nullptr) {
          made->environment_ = ComPtr<ICoreWebView2Environment>::share(environment);
        }
        return S_OK;
      },
      [&](ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
        return loader->create(nullptr, data_folder.c_str(), nullptr, handler);
      });
  if (FAILED(started)) {
    return fail("the WebView2 environment cannot be made: " + hresult_text(started));
  }
  // The completion comes through the message loop; nothing else runs yet, so wait for it here.
  const auto deadline = std::chrono::steady_clock::now() + kEnvironmentTimeout;
  MSG message{};
  while (!outcome && std::chrono::steady_clock::now() < deadline) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) == WAIT_FAILED) break;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (!outcome) return fail("the WebView2 environment did not start in time");
  if (FAILED(*outcome) || !made->environment_) {
    return fail("the WebView2 environment cannot be made: " + hresult_text(*outcome));
  }
  return made;
}

}  // namespace pravela::shell::windows
