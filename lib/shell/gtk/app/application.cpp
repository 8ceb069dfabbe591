#include "app/application.hpp"

namespace pravela::shell::gtk {

struct ShellApplication {
  GtkApplication parent_instance;
  ApplicationHooks* hooks;
  gboolean display_opened;
};

struct ShellApplicationClass {
  GtkApplicationClass parent_class;
};

G_DEFINE_TYPE(ShellApplication, shell_application, GTK_TYPE_APPLICATION)

namespace {

ShellApplication* as_shell(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, shell_application_get_type(), ShellApplication);
}

gboolean shell_application_dbus_register(GApplication* application, GDBusConnection* connection,
                                         const gchar* object_path, GError** error) noexcept {
  ShellApplication* self = as_shell(application);
  if (!G_APPLICATION_CLASS(shell_application_parent_class)
           ->dbus_register(application, connection, object_path, error)) {
    return FALSE;
  }
  if (self->hooks == nullptr || !self->hooks->export_objects) return TRUE;
  // FIXME: a barrier written by hand here and in dbus_unregister; guarded() should hold it, as it
  // does in the shell's other C callbacks.
  try {
    return self->hooks->export_objects(connection, error) ? TRUE : FALSE;
  } catch (...) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "exporting the objects failed");
    return FALSE;
  }
}

void shell_application_dbus_unregister(GApplication* application, GDBusConnection* connection,
                                       const gchar* object_path) noexcept {
  ShellApplication* self = as_shell(application);
  if (self->hooks != nullptr && self->hooks->unexport_objects) {
    try {
      self->hooks->unexport_objects(connection);
    } catch (...) {
    }
  }
  G_APPLICATION_CLASS(shell_application_parent_class)
      ->dbus_unregister(application, connection, object_path);
}

void shell_application_startup(GApplication* application) noexcept {
  ShellApplication* self = as_shell(application);
  self->display_opened = gtk_init_check(nullptr, nullptr);
  if (self->display_opened) {
    G_APPLICATION_CLASS(shell_application_parent_class)->startup(application);
    return;
  }
  // GtkApplication's start-up would call gtk_init() and end the process: skip to
  // GApplication's, so that the missing display becomes an error the shell reports itself.
  auto* base = static_cast<GApplicationClass*>(g_type_class_peek(G_TYPE_APPLICATION));
  base->startup(application);
}

}  // namespace

static void shell_application_class_init(ShellApplicationClass* klass) {
  GApplicationClass* application_class = G_APPLICATION_CLASS(klass);
  application_class->dbus_register = shell_application_dbus_register;
  application_class->dbus_unregister = shell_application_dbus_unregister;
  application_class->startup = shell_application_startup;
}

static void shell_application_init(ShellApplication* self) {
  self->hooks = nullptr;
  self->display_opened = FALSE;
}

GObjectPtr<GtkApplication> new_shell_application(const std::string& identifier,
                                                 GApplicationFlags flags, ApplicationHooks* hooks) {
  gpointer object = g_object_new(shell_application_get_type(), "application-id", identifier.c_str(),
                                 "flags", flags, nullptr);
  as_shell(object)->hooks = hooks;
  return adopt_object(GTK_APPLICATION(object));
}

bool display_opened(GtkApplication* application) {
  return as_shell(application)->display_opened != FALSE;
}

std::string object_path_for(const std::string& identifier) {
  std::string path = "/" + identifier;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

}  // namespace pravela::shell::gtk
