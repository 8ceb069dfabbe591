// The loader's entry points the program calls: the runtime's version, and the environment.
#include "view.hpp"

using namespace standin;

STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  return give(kVersion, version);
}

STDAPI CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  if (done == nullptr) return E_POINTER;
  start_channel();
  record({{"e", "environment"}, {"data_folder", utf8(user_data_folder)}});
  auto* environment = new Environment();
  done->AddRef();
  // As the runtime: the completion comes through the message loop, never inside this call.
  later([done, environment] {
    done->Invoke(S_OK, environment);
    done->Release();
    environment->Release();
  });
  return S_OK;
}
