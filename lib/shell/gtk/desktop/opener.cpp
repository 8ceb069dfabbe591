#include "desktop/opener.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

// Filled in by the launch's completion on the UI thread, read by the waiting worker.
struct LaunchOutcome {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<Status> status;

  void set(Status value) {
    std::lock_guard lock(mutex);
    status = std::move(value);
    done.notify_all();
  }
};

void launch_finished(GObject*, GAsyncResult* result, gpointer data) noexcept {
  // Owned by the callback: a shared_ptr handed over as a raw heap pointer.
  std::unique_ptr<std::shared_ptr<LaunchOutcome>> outcome(
      static_cast<std::shared_ptr<LaunchOutcome>*>(data));
  GErrorPtr error;
  Status status;
  if (!g_app_info_launch_default_for_uri_finish(result, error.out()))
    status = fail(error.message());
  if (*outcome) (*outcome)->set(std::move(status));
}

// UI thread.
void start_launch(const std::string& uri, std::shared_ptr<LaunchOutcome> outcome) {
  GObjectPtr<GAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = adopt_object(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
  }
  g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, launch_finished,
                                          new std::shared_ptr<LaunchOutcome>(std::move(outcome)));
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
  auto outcome = std::make_shared<LaunchOutcome>();
  if (!ui.post([text, outcome] { start_launch(text, outcome); })) {
    return fail(std::string(kUiThreadGoneText));
  }
  std::unique_lock lock(outcome->mutex);
  // Exit does not wait for workers: a worker still waiting then gives up.
  while (!outcome->status) {
    if (ui.is_closed()) return fail(std::string(kUiThreadGoneText));
    outcome->done.wait_for(lock, std::chrono::milliseconds(100));
  }
  return std::move(*outcome->status);
}

}  // namespace pravela::shell::gtk
