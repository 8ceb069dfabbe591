#include "web/web_environment.hpp"

#include <chrono>
#include <optional>

#include "common/wide.hpp"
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

Result<Loader> load_loader() {
  // Looked up by name: the loader ships next to the executable, and a missing one must be a
  // clear start-up failure, not the system's "DLL not found" dialog before main.
  HMODULE module =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) module = LoadLibraryW(L"WebView2Loader.dll");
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
  if (!loader) return std::unexpected(loader.error());
  LPWSTR version = nullptr;
  HRESULT found = loader->get_version(nullptr, &version);
  std::string version_text = version != nullptr ? to_utf8(version) : std::string();
  CoTaskMemFree(version);
  if (FAILED(found) || version_text.empty()) {
    return fail(std::string(kNoRuntimeText) +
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
