#include "desktop/notifications.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// D-Bus strings must be UTF-8; a page's text cut at a byte boundary may not be.
std::string made_valid_utf8(std::string_view text) {
  GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid.get();
}

void sent(GObject* source, GAsyncResult* result, gpointer) noexcept {
  // Nobody waits on the UI thread: the answer, or the error, is dropped.
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
}

}  // namespace

Notifier::Notifier(std::string application_name, std::string desktop_entry,
                   std::function<Result<GDBusConnection*>()> connection)
    : application_name_(std::move(application_name)),
      desktop_entry_(std::move(desktop_entry)),
      connection_(std::move(connection)) {}

GVariant* Notifier::Request::parameters(BodyReading reading) const {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(desktop_entry.c_str()));
  // The summary is plain text for every server; the body only for those that read no markup.
  const std::string summary = made_valid_utf8(title);
  const std::string text = notification_body(made_valid_utf8(body), reading);
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
  // server's default).
  return g_variant_new("(susssasa{sv}i)", application_name.c_str(), 0u, "", summary.c_str(),
                       text.c_str(), nullptr, &hints, -1);
}

Status Notifier::show(UiThread& ui, std::string_view title, std::string_view body) {
  if (!connection_) return fail("the session bus cannot be reached");
  Result<GDBusConnection*> connection = connection_();
  if (!connection) return failure_of(connection);
  GObjectPtr<GDBusConnection> bus = ref_object(*connection);
  const int timeout = static_cast<int>(kTimeout.count());
  Request request{application_name_, desktop_entry_, std::string(title), std::string(body)};
  server_.watch(bus.get());
  if (ui.is_current()) {
    // The request may outlive the facility (sent just before exit): it carries its own texts.
    server_.with_reading(
        bus.get(), timeout, [bus, request = std::move(request), timeout](BodyReading reading) {
          g_dbus_connection_call(bus.get(), kService, kPath, kService, "Notify",
                                 request.parameters(reading), G_VARIANT_TYPE("(u)"),
                                 G_DBUS_CALL_FLAGS_NONE, timeout, nullptr, sent, nullptr);
        });
    return {};
  }
  // A worker may wait, kTimeout in all, the server's first answer about itself included.
  // GDBus connections are safe to use from any thread.
  const auto start = std::chrono::steady_clock::now();
  const BodyReading reading = server_.reading(bus.get(), timeout);
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const int left =
      static_cast<int>(std::max(kTimeout - spent, std::chrono::milliseconds(1)).count());
  GErrorPtr error;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), kService, kPath, kService, "Notify", request.parameters(reading),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, left, nullptr, error.out()));
  if (!reply) return fail(error.message());
  return {};
}

}  // namespace pravela::shell::gtk
