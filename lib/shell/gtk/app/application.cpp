/*
 * Subclasses GtkApplication in GObject's C style and passes its virtual calls on to the C++ hooks
 * given to new_shell_application. Registration exports the hooks' objects, start-up records
 * whether a display was opened, and before_emit stores the startup id that activate and open then
 * hand over. The hooks run inside guarded because these callbacks are noexcept and called from
 * GLib's C code, where an escaping exception would end the process.
 */
#include "app/application.hpp"

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

// GObject allocates this as raw memory and runs no C++ constructors, so the fields stay plain C
// types. parent_instance must come first, since GObject casts between the two pointers. The hooks
// are borrowed; startup_id is owned and freed in finalize.
struct ShellApplication {
  GtkApplication parent_instance;
  ApplicationHooks* hooks;
  gboolean display_opened;
  gchar* startup_id;  // of the activation being delivered now
};

struct ShellApplicationClass {
  GtkApplicationClass parent_class;
};

// Defines shell_application_get_type and shell_application_parent_class, which the overrides use
// to chain up.
G_DEFINE_TYPE(ShellApplication, shell_application, GTK_TYPE_APPLICATION)

namespace {

ShellApplication* as_shell(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, shell_application_get_type(), ShellApplication);
}

gboolean shell_application_dbus_register(GApplication* application, GDBusConnection* connection,
                                         const gchar* object_path, GError** error) noexcept {
  ShellApplication* self = as_shell(application);
  // The parent registers first; if it fails, its error stands and the hook is not called.
  if (!G_APPLICATION_CLASS(shell_application_parent_class)
           ->dbus_register(application, connection, object_path, error)) {
    return FALSE;
  }
  // Having nothing to export counts as success.
  if (self->hooks == nullptr || !self->hooks->export_objects) return TRUE;
  bool exported = guarded([&] { return self->hooks->export_objects(connection, error); }, false);
  // GApplication reports the error it is given: a hook that threw, or failed without saying
  // why, still gets one.
  if (!exported && error != nullptr && *error == nullptr) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "exporting the objects failed");
  }
  return exported ? TRUE : FALSE;
}

void shell_application_dbus_unregister(GApplication* application, GDBusConnection* connection,
                                       const gchar* object_path) noexcept {
  ShellApplication* self = as_shell(application);
  // Runs before the parent's part, the reverse of the order in dbus_register.
  if (self->hooks != nullptr && self->hooks->unexport_objects) {
    guarded([&] { self->hooks->unexport_objects(connection); });
  }
  G_APPLICATION_CLASS(shell_application_parent_class)
      ->dbus_unregister(application, connection, object_path);
}

void shell_application_startup(GApplication* application) noexcept {
  ShellApplication* self = as_shell(application);
  // Unlike gtk_init, this returns FALSE when no display can be opened.
  self->display_opened = gtk_init_check(nullptr, nullptr);
  if (self->display_opened) {
    G_APPLICATION_CLASS(shell_application_parent_class)->startup(application);
    return;
  }
  // GtkApplication's start-up would call gtk_init() and end the process: skip to
  // GApplication's, so that the missing display becomes an error the shell reports itself.
  auto* base = static_cast<GApplicationClass*>(g_type_class_peek(G_TYPE_APPLICATION));
  // The class was only peeked at, without a reference; this instance keeps its base class alive.
  base->startup(application);
}

// Activate and Open arrive with platform data first: keep the startup id for the call itself.
void shell_application_before_emit(GApplication* application, GVariant* platform_data) noexcept {
  ShellApplication* self = as_shell(application);
  const gchar* startup_id = nullptr;
  // The activation token wins over the older startup id. "&s" borrows the string from
  // platform_data, hence the copy below.
  if (platform_data != nullptr &&
      !g_variant_lookup(platform_data, "activation-token", "&s", &startup_id)) {
    g_variant_lookup(platform_data, "desktop-startup-id", "&s", &startup_id);
  }
  g_free(self->startup_id);
  // Without an id the empty string replaces the previous one, so an earlier activation's id is not
  // passed on again.
  self->startup_id = g_strdup(startup_id != nullptr ? startup_id : "");
  G_APPLICATION_CLASS(shell_application_parent_class)->before_emit(application, platform_data);
}

void shell_application_activate(GApplication* application) noexcept {
  ShellApplication* self = as_shell(application);
  if (self->hooks == nullptr || !self->hooks->activated) return;
  // The id is null until before_emit has run once.
  guarded([&] { self->hooks->activated(self->startup_id != nullptr ? self->startup_id : ""); });
}

void shell_application_open(GApplication* application, GFile** files, gint count,
                            const gchar*) noexcept {
  ShellApplication* self = as_shell(application);
  if (self->hooks == nullptr || !self->hooks->opened) return;
  guarded([&] {
    std::vector<std::string> uris;
    for (gint i = 0; i < count; ++i) {
      // g_file_get_uri returns a new string, which GCharPtr frees once it has been copied.
      GCharPtr uri(g_file_get_uri(files[i]));
      if (uri) uris.emplace_back(uri.get());
    }
    self->hooks->opened(uris, self->startup_id != nullptr ? self->startup_id : "");
  });
}

void shell_application_finalize(GObject* object) noexcept {
  g_free(as_shell(object)->startup_id);
  // Chains up last, because the parent's finalize ends the object's life.
  G_OBJECT_CLASS(shell_application_parent_class)->finalize(object);
}

}  // namespace

// Stays outside the unnamed namespace, as does shell_application_init, because G_DEFINE_TYPE has
// already declared both static at this scope.
static void shell_application_class_init(ShellApplicationClass* klass) {
  GApplicationClass* application_class = G_APPLICATION_CLASS(klass);
  application_class->dbus_register = shell_application_dbus_register;
  application_class->dbus_unregister = shell_application_dbus_unregister;
  application_class->startup = shell_application_startup;
  application_class->before_emit = shell_application_before_emit;
  application_class->activate = shell_application_activate;
  application_class->open = shell_application_open;
  G_OBJECT_CLASS(klass)->finalize = shell_application_finalize;
}

// Runs inside g_object_new, before the hooks are stored, which is one reason the overrides test
// for null.
static void shell_application_init(ShellApplication* self) {
  self->hooks = nullptr;
  self->display_opened = FALSE;
  self->startup_id = nullptr;
}

GObjectPtr<GtkApplication> new_shell_application(const std::string& identifier,
                                                 GApplicationFlags flags, ApplicationHooks* hooks) {
  gpointer object =
      g_object_new(shell_application_get_type(), "application-id", identifier.c_str(), "flags",
                   // Open is turned away on the bus unless this is set.
                   static_cast<GApplicationFlags>(flags | G_APPLICATION_HANDLES_OPEN), nullptr);
  // Must be set before the application registers, or export_objects would be skipped.
  as_shell(object)->hooks = hooks;
  return adopt_object(GTK_APPLICATION(object));
}

bool display_opened(GtkApplication* application) {
  return as_shell(application)->display_opened != FALSE;
}

// "org.example.My-App" becomes "/org/example/My_App"; D-Bus object paths do not allow hyphens.
std::string object_path_for(const std::string& identifier) {
  std::string path = "/" + identifier;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

}  // namespace pravela::shell::gtk
