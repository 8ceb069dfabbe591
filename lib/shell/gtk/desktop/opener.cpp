#include "desktop/opener.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/desktop/handler_address.hpp"

namespace pravela::shell::gtk {
namespace {

// Called on the UI thread with the launch's outcome.
using LaunchDone = std::function<void(Status)>;

struct Launch {
  std::string uri;
  LaunchDone done;
};

// GIO answers only "Operation not supported" when no program takes the address's scheme.
Status launch_error(const GError* error, const std::string& uri) {
  if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) return fail(error->message);
  GCharPtr scheme(g_uri_parse_scheme(uri.c_str()));
  return fail("no application is set to open \"" + std::string(scheme ? scheme.get() : "") +
              ":\" addresses (" + error->message + ")");
}

void launch_finished(GObject*, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GErrorPtr error;
  Status status;
  if (!g_app_info_launch_default_for_uri_finish(result, error.out()))
    status = launch_error(error.get(), launch->uri);
  if (launch->done) guarded([&] { launch->done(std::move(status)); });
}

// UI thread.
void start_launch(const std::string& uri, LaunchDone done) {
  GObjectPtr<GAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = adopt_object(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
  }
  g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, launch_finished,
                                          new Launch{uri, std::move(done)});
}

}  // namespace

Status open_with_default_handler(UiThread& ui, std::string_view uri) {
  if (uri.empty()) return fail("the address is empty");
  // The handler gets the address as one argument, whatever its command line or shell.
  std::string text = address_for_handler(uri);
  if (g_uri_peek_scheme(text.c_str()) == nullptr)
    return fail("\"" + text + "\" is not an absolute address");
  if (ui.is_current()) {
    start_launch(text, nullptr);
    return {};
  }
  // Shared with the completion, which may come after this worker has stopped waiting (exit does
  // not wait for workers).
  auto outcome = std::make_shared<std::optional<Status>>();
  bool finished = ui.post_and_wait_for_finish([text, outcome](std::function<void()> finish) {
    start_launch(text, [outcome, finish](Status status) {
      *outcome = std::move(status);
      finish();
    });
  });
  if (!finished || !*outcome) return fail(std::string(kUiThreadGoneText));
  return std::move(**outcome);
}

}  // namespace pravela::shell::gtk
