// The web side every window shares: the WebView2 loader, the runtime it finds, and one
// environment with the program's own user data folder. Made once at start: without a runtime
// the program cannot show anything, and that is a start-up failure with a clear text.
#pragma once

#include <memory>
#include <string>

#include "common/com_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

class WebEnvironment {
 public:
  // UI thread, before the loop runs: loads WebView2Loader.dll (next to the executable), checks
  // for a runtime and makes the environment, running the message loop until it is ready. The
  // user data lives in `data_folder`.
  static Result<std::unique_ptr<WebEnvironment>> create(const std::wstring& data_folder);

  ICoreWebView2Environment* environment() const { return environment_.get(); }
  const std::string& runtime_version() const { return version_; }

 private:
  WebEnvironment() = default;
  ComPtr<ICoreWebView2Environment> environment_;
  std::string version_;
};

}  // namespace pravela::shell::windows
