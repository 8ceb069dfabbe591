// The web side every window shares: one WebKitWebContext with the program's own website data,
// the web-process extension that carries the host command channel, the per-run gate, and the
// downloads of every view.
#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell::gtk {

struct SharedWebContextHooks {
  // Whether a view belongs to a channel window (the gate's answer). UI thread.
  std::function<bool(WebKitWebView* view)> is_channel_view;
  // The download hook of the window holding a view; empty for views without one. UI thread.
  std::function<DownloadHook(WebKitWebView* view)> download_hook;
};

class SharedWebContext {
 public:
  // Builds the context: website data under the identifier, the extension folder found next to
  // the running executable, the gate scheme. Fails when the extension is missing.
  static Result<std::unique_ptr<SharedWebContext>> create(const std::string& identifier,
                                                          SharedWebContextHooks hooks);
  ~SharedWebContext();
  SharedWebContext(const SharedWebContext&) = delete;
  SharedWebContext& operator=(const SharedWebContext&) = delete;

  WebKitWebContext* context() const { return context_.get(); }
  // The per-run gate: a window's own page scripts act only where window[gate_property()] is
  // gate_token() at document start.
  const std::string& gate_property() const { return gate_property_; }
  const std::string& gate_token() const { return gate_token_; }

 private:
  SharedWebContext() = default;
  static void on_initialize_extensions(WebKitWebContext* context, gpointer self);
  static void on_gate_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_download_started(WebKitWebContext* context, WebKitDownload* download,
                                  gpointer self);

  GObjectPtr<WebKitWebContext> context_;
  SharedWebContextHooks hooks_;
  std::string extension_dir_;
  std::string gate_property_;
  std::string gate_token_;
  std::string gate_key_;  // asks the gate scheme; known to the extension, never to a page
};

// The folder of the web-process extension for the running executable, or an error naming the
// places looked at.
Result<std::string> find_extension_dir();

}  // namespace pravela::shell::gtk
