#include "desktop/opener.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "common/gobject_ptr.hpp"
#include "common/guarded.hpp"

namespace pravela::shell::gtk {
namespace {

// Called on the UI thread with the launch's outcome.
using LaunchDone = std::function<void(Status)>;

void launch_finished(GObject*, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<LaunchDone> done(static_cast<LaunchDone*>(data));
  GErrorPtr error;
  Status status;
  if (!g_app_info_launch_default_for_uri_finish(result, error.out()))
    status = fail(error.message());
  if (*done) guarded([&] { (*done)(std::move(status)); });
}

// UI thread.
void start_launch(const std::string& uri, LaunchDone done) {
  GObjectPtr<GAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = adopt_object(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
  }
  g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, launch_finished,
                                          new LaunchDone(std::move(done)));
}

}  // namespace

Status open_with_default_handler(UiThread& ui, std::string_view uri) {
  if (uri.empty()) return fail("the address is empty");
  std::string text(uri);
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
