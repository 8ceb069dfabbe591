/*
 * Asks the notification server for its capabilities, turns them into a BodyReading and keeps that
 * answer until the service's name changes owner. One route blocks the caller, the other answers
 * through a callback; both look in the shared State first and store what they learn there. The
 * name watch and the questions under way hold their own references to the State, so they can
 * finish after the NotificationServer is gone. A failed question yields Markup, which is not kept.
 */
#include "desktop/notification_server.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

// Locked because a worker may ask while the main context delivers owner changes. The lock is not
// held during a bus call: callers take a snapshot with current() and come back through learned().
struct NotificationServer::State {
  std::mutex mutex;
  guint watch = 0;
  // The answer of the name's current owner; the generation moves on whenever the owner
  // changes, so that an answer from an earlier owner is not kept.
  std::optional<BodyReading> known;
  std::uint64_t generation = 0;
  std::optional<std::string> owner;

  std::pair<std::optional<BodyReading>, std::uint64_t> current() {
    std::lock_guard lock(mutex);
    return {known, generation};
  }
  void learned(std::uint64_t asked_at, BodyReading reading) {
    std::lock_guard lock(mutex);
    if (generation == asked_at) known = reading;
  }
  // If :1.5 vanishes, the answer is dropped and the generation goes from 0 to 1; when :1.9 then
  // appears, the owner is empty and nothing more is forgotten. An answer to a question asked at 0
  // no longer matches and is not stored.
  void owned_by(std::optional<std::string> new_owner) {
    std::lock_guard lock(mutex);
    // Only a change from a known owner forgets: the first owner seen is the one that an
    // earlier question reached.
    if (owner.has_value() && owner != new_owner) {
      known.reset();
      ++generation;
    }
    owner = std::move(new_owner);
  }
};

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

using StatePtr = std::shared_ptr<NotificationServer::State>;

// Nothing for a failed call, which differs from a server that answers with an empty list: that one
// still gets a reading.
std::optional<BodyReading> reading_of(GVariant* reply) {
  if (reply == nullptr) return std::nullopt;
  std::vector<std::string> capabilities;
  GVariantIter* iterator = nullptr;
  g_variant_get(reply, "(as)", &iterator);
  const gchar* capability = nullptr;
  while (g_variant_iter_loop(iterator, "&s", &capability)) capabilities.emplace_back(capability);
  g_variant_iter_free(iterator);
  return body_reading(capabilities);
}

void on_name_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) noexcept {
  guarded([&] { (*static_cast<StatePtr*>(data))->owned_by(std::string(owner)); });
}

void on_name_vanished(GDBusConnection*, const gchar*, gpointer data) noexcept {
  guarded([&] { (*static_cast<StatePtr*>(data))->owned_by(std::nullopt); });
}

// Drops the watch's own reference; the State itself lives on while others hold it.
void free_state(gpointer data) noexcept {
  delete static_cast<StatePtr*>(data);
}

// Travels through the C call as a raw pointer; on_answer takes it back and frees it, whether the
// call succeeded or not.
struct PendingQuestion {
  StatePtr state;
  std::uint64_t asked_at = 0;
  std::function<void(BodyReading)> then;
};

void on_answer(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<PendingQuestion> question(static_cast<PendingQuestion*>(data));
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  std::optional<BodyReading> reading = reading_of(reply.get());
  if (reading) question->state->learned(question->asked_at, *reading);
  guarded([&] { question->then(reading.value_or(BodyReading::Markup)); });
}

}  // namespace

NotificationServer::NotificationServer() : state_(std::make_shared<State>()) {}

NotificationServer::~NotificationServer() {
  std::lock_guard lock(state_->mutex);
  if (state_->watch != 0) g_bus_unwatch_name(state_->watch);
}

void NotificationServer::watch(GDBusConnection* bus) {
  std::lock_guard lock(state_->mutex);
  // One watch per object: later calls change nothing, even with another bus.
  if (state_->watch != 0) return;
  // The watch delivers on the calling thread's default context: the main one, which the UI
  // thread runs, unless a thread has pushed its own.
  state_->watch =
      g_bus_watch_name_on_connection(bus, kService, G_BUS_NAME_WATCHER_FLAGS_NONE, on_name_appeared,
                                     on_name_vanished, new StatePtr(state_), free_state);
}

BodyReading NotificationServer::reading(GDBusConnection* bus, int timeout_ms) {
  auto [known, generation] = state_->current();
  if (known) return *known;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, kService, kPath, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, nullptr));
  std::optional<BodyReading> reading = reading_of(reply.get());
  // Not stored, so the next notification asks again.
  if (!reading) return BodyReading::Markup;
  state_->learned(generation, *reading);
  return *reading;
}

void NotificationServer::with_reading(GDBusConnection* bus, int timeout_ms,
                                      std::function<void(BodyReading)> then) {
  auto [known, generation] = state_->current();
  if (known) {
    // The lock was released inside current(), so the callback may use this object again without a
    // deadlock.
    then(*known);
    return;
  }
  auto* question = new PendingQuestion{state_, generation, std::move(then)};
  g_dbus_connection_call(bus, kService, kPath, kService, "GetCapabilities", nullptr,
                         G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr,
                         on_answer, question);
}

}  // namespace pravela::shell::gtk
