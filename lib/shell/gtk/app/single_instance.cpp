/*
 * Decides at launch whether this process becomes the running instance, and carries launches
 * between processes over the session bus. claim() asks the bus who owns the identifier, then
 * forwards the command line or registers an application of its own. The hooks set in the
 * constructor export the object that answers Forward, Quit and SiteSettings. Forwarded launches
 * and standard activations both end in deliver(), which passes them to the receiver and drops them
 * while none is set.
 */
#include "app/single_instance.hpp"

#include <chrono>
#include <cstdlib>
#include <optional>

#include "common/dbus_interface.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/app_lifecycle.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr const char* kInterface = "pravela.shell.SecondLaunch";
// The bus daemon answers its own methods at once: these only keep a stuck daemon from holding
// up a launch or an exit.
constexpr std::chrono::milliseconds kOwnerQueryTimeout{2000};
constexpr std::chrono::milliseconds kReleaseTimeout{1000};
// Forward's argument types must stay in step with forward_parameters(), which builds them, and
// read_launch(), which reads them by position.
constexpr const char* kIntrospection =
    "<node>"
    "  <interface name='pravela.shell.SecondLaunch'>"
    "    <method name='Forward'>"
    "      <arg type='aay' name='argv' direction='in'/>"
    "      <arg type='ay' name='cwd' direction='in'/>"
    "      <arg type='a{sv}' name='platform_data' direction='in'/>"
    "    </method>"
    "    <method name='Quit'/>"
    "    <method name='SiteSettings'/>"
    "  </interface>"
    "</node>";

GDBusInterfaceInfo* interface_info() {
  // Parsed once and kept for the life of the process.
  static GDBusInterfaceInfo* info = first_interface_of(kIntrospection);
  return info;
}

std::string current_dir() {
  GCharPtr cwd(g_get_current_dir());
  return cwd.get();
}

// Arguments and folder travel as byte strings, because paths on Linux need not be the valid UTF-8
// that a D-Bus string requires.
GVariant* forward_parameters(const std::vector<std::string>& argv) {
  std::vector<const gchar*> strings;
  for (const std::string& argument : argv) strings.push_back(argument.c_str());
  // The length of -1 passed below makes GLib count up to this null.
  strings.push_back(nullptr);
  GCharPtr cwd(g_get_current_dir());
  GVariantBuilder platform_data;
  g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
  const char* startup_id = std::getenv("DESKTOP_STARTUP_ID");
  if (startup_id != nullptr && g_utf8_validate(startup_id, -1, nullptr)) {
    g_variant_builder_add(&platform_data, "{sv}", "desktop-startup-id",
                          g_variant_new_string(startup_id));
  }
  // The entries marked @ take finished values, while the plain a{sv} takes the open builder and
  // ends it. The tuple is floating, so the D-Bus call that sends it takes it over.
  return g_variant_new("(@aay@aya{sv})", g_variant_new_bytestring_array(strings.data(), -1),
                       g_variant_new_bytestring(cwd.get()), &platform_data);
}

// An error or a timeout counts as no owner, and claim() then tries to register the name itself.
bool name_has_owner(GDBusConnection* bus, const std::string& name) {
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      static_cast<int>(kOwnerQueryTimeout.count()), nullptr, nullptr));
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply.get(), "(b)", &owned);
  return owned != FALSE;
}

bool forward(GDBusConnection* bus, const std::string& identifier,
             const std::vector<std::string>& argv) {
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, identifier.c_str(), object_path_for(identifier).c_str(), kInterface, "Forward",
      forward_parameters(argv), nullptr, G_DBUS_CALL_FLAGS_NONE,
      static_cast<int>(kLaunchForwardTimeout.count()), nullptr, nullptr));
  // Forward returns no values, so the arrival of a reply is the whole success signal; an error or
  // a timeout leaves it null.
  return reply != nullptr;
}

}  // namespace

ForwardedLaunch read_launch(GVariant* parameters) {
  ForwardedLaunch launch;
  GVariantPtr argv(g_variant_get_child_value(parameters, 0));
  GVariantPtr cwd(g_variant_get_child_value(parameters, 1));
  GVariantPtr platform_data(g_variant_get_child_value(parameters, 2));
  gsize count = 0;
  // Only the array is allocated here; the strings belong to argv, so they are copied while it is
  // alive.
  GFreePtr<const gchar*> strings(g_variant_get_bytestring_array(argv.get(), &count));
  for (gsize i = 0; i < count; ++i) launch.argv.emplace_back(strings.get()[i]);
  launch.cwd = g_variant_get_bytestring(cwd.get());
  const gchar* startup_id = nullptr;
  // The "&s" format borrows the text from platform_data, so it is copied before that value is
  // released.
  if (g_variant_lookup(platform_data.get(), "desktop-startup-id", "&s", &startup_id)) {
    launch.startup_id = startup_id;
  }
  return launch;
}

SingleInstance::SingleInstance(std::string identifier) : identifier_(std::move(identifier)) {
  hooks_.export_objects = [this](GDBusConnection* connection, GError** error) {
    static const GDBusInterfaceVTable vtable = {on_method_call, nullptr, nullptr, {}};
    registration_ =
        g_dbus_connection_register_object(connection, object_path_for(identifier_).c_str(),
                                          interface_info(), &vtable, this, nullptr, error);
    if (registration_ == 0) return false;
    // Kept because unregistering needs the connection as well as the id, and may happen after the
    // application has been replaced.
    exported_on_ = ref_object(connection);
    return true;
  };
  // Activation through the standard interfaces is a second launch: without arguments for
  // Activate, and with the link for each URI that Open names (the deep-link rule then decides
  // what a URI is, as it does for a command line).
  hooks_.activated = [this](const std::string& startup_id) {
    deliver(ForwardedLaunch{{program_}, current_dir(), startup_id});
  };
  hooks_.opened = [this](const std::vector<std::string>& uris, const std::string& startup_id) {
    // Two URIs make two launches, {program, first} and {program, second}, which share one startup
    // id.
    for (const std::string& uri : uris) {
      deliver(ForwardedLaunch{{program_, uri}, current_dir(), startup_id});
    }
  };
  hooks_.unexport_objects = [this](GDBusConnection* connection) {
    // Zero stands for "not registered"; resetting it keeps the destructor and start() from
    // unregistering a second time.
    if (registration_ != 0) g_dbus_connection_unregister_object(connection, registration_);
    registration_ = 0;
    exported_on_.reset();
  };
}

// The exported object holds a raw pointer to this one, so it has to leave the bus before the
// members are gone.
SingleInstance::~SingleInstance() {
  if (registration_ != 0 && exported_on_) {
    g_dbus_connection_unregister_object(exported_on_.get(), registration_);
  }
}

Status SingleInstance::start(GApplicationFlags flags) {
  // claim() can come here twice. An object left from the first attempt is taken down now, because
  // the export hook overwrites registration_ and the old id would be lost.
  if (registration_ != 0 && exported_on_) {
    g_dbus_connection_unregister_object(exported_on_.get(), registration_);
    registration_ = 0;
  }
  application_ = new_shell_application(identifier_, flags, &hooks_);
  GErrorPtr error;
  if (!g_application_register(G_APPLICATION(application_.get()), nullptr, error.out())) {
    return fail(error.message());
  }
  // A missing bus is not a failure: the application still runs, and bus() reports the stored
  // reason to whoever needs the connection.
  if (connection() == nullptr) {
    // GApplication drops the reason; ask once more for it, now rather than at every use.
    GErrorPtr bus_error;
    // Only the error matters here. A connection that the retry does obtain is dropped, and the
    // general text below then stands as the reason.
    GObjectPtr<GDBusConnection> retry =
        adopt_object(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, bus_error.out()));
    bus_error_ = bus_error ? bus_error.message() : "the session bus cannot be reached";
  }
  return {};
}

// Fails only for an invalid identifier or a failed registration; a missing bus or a silent running
// instance gives Separate.
Result<SingleInstance::Role> SingleInstance::claim(const std::vector<std::string>& argv) {
  // Remembered because an activation through the standard interfaces brings no command line, while
  // a launch names the program first.
  if (!argv.empty()) program_ = argv.front();
  if (!g_application_id_is_valid(identifier_.c_str())) {
    return fail("\"" + identifier_ + "\" is not a valid application identifier");
  }
  GObjectPtr<GDBusConnection> bus =
      adopt_object(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // Asking the bus first keeps GApplication from contacting a busy running instance with no
  // time limit while it registers.
  if (bus && name_has_owner(bus.get(), identifier_)) {
    if (forward(bus.get(), identifier_, argv)) return Role::Forwarded;
    // The owner did not take the launch. NON_UNIQUE starts this process without asking for the
    // name, so registration does not wait on that same busy owner.
    if (Status started = start(G_APPLICATION_NON_UNIQUE); !started) return failure_of(started);
    return Role::Separate;
  }
  if (Status started = start(G_APPLICATION_DEFAULT_FLAGS); !started) {
    return failure_of(started);
  }
  if (g_application_get_is_remote(G_APPLICATION(application_.get()))) {
    // Another process took the name between the question and the registration.
    GDBusConnection* connection =
        g_application_get_dbus_connection(G_APPLICATION(application_.get()));
    // The connection is borrowed from application_, so it is used before start() below replaces
    // that application.
    if (connection != nullptr && forward(connection, identifier_, argv)) return Role::Forwarded;
    if (Status started = start(G_APPLICATION_NON_UNIQUE); !started) return failure_of(started);
    return Role::Separate;
  }
  // Without a bus no name is held, so primary_ stays false and release() has nothing to give up.
  if (connection() == nullptr) return Role::Separate;
  primary_ = true;
  return Role::Primary;
}

Status SingleInstance::start_alone() {
  return start(G_APPLICATION_NON_UNIQUE);
}

// The pointer is borrowed from the application, and is also null before start() has created one.
GDBusConnection* SingleInstance::connection() const {
  if (!application_) return nullptr;
  return g_application_get_dbus_connection(G_APPLICATION(application_.get()));
}

Result<GDBusConnection*> SingleInstance::bus() const {
  if (GDBusConnection* found = connection()) return found;
  return fail(bus_error_.empty() ? "the session bus cannot be reached" : bus_error_);
}

// Only a primary sends the request, since in a separate process the name may belong to another
// instance. primary_ is cleared first, so a second call does nothing. The reply is ignored: the
// bus drops the name anyway once the connection closes.
void SingleInstance::release() {
  GDBusConnection* bus = connection();
  if (!primary_ || bus == nullptr) return;
  primary_ = false;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", identifier_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
      static_cast<int>(kReleaseTimeout.count()), nullptr, nullptr));
}

// GDBus expects one answer for each invocation, and answering gives the invocation up. Each branch
// therefore replies exactly once and does not touch it afterwards.
void SingleInstance::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* method, GVariant* parameters,
                                    GDBusMethodInvocation* invocation, gpointer data) noexcept {
  auto* self = static_cast<SingleInstance*>(data);
  if (g_strcmp0(method, "Quit") == 0) {
    // Answered before the loop ends, so the caller does not wait out its timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // GDBus calls this function from C and it is noexcept, so an exception that left a handler
    // would end the process.
    guarded([&] {
      if (self->quit_handler_) self->quit_handler_();
    });
    return;
  }
  if (g_strcmp0(method, "SiteSettings") == 0) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    guarded([&] {
      if (self->site_settings_handler_) self->site_settings_handler_();
    });
    return;
  }
  if (g_strcmp0(method, "Forward") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "no method %s", method);
    return;
  }
  // The parameters belong to the invocation, so the launch is copied out before the reply gives it
  // up. An empty result leads to the error reply below, which makes forward() in the new process
  // return false, and that process then runs separately.
  std::optional<ForwardedLaunch> launch = guarded(
      [&] { return std::optional(read_launch(parameters)); }, std::optional<ForwardedLaunch>());
  if (!launch) {
    g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                                  "the command line could not be read");
    return;
  }
  // Answer first: the new process ends as soon as its command line has been taken.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  self->deliver(std::move(*launch));
}

void SingleInstance::deliver(ForwardedLaunch launch) noexcept {
  guarded([&] {
    if (receiver_) receiver_(std::move(launch));
  });
}

}  // namespace pravela::shell::gtk
