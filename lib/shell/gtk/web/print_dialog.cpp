/*
 * Defers the web view's print dialog to an idle callback that runs once.
 */
#include "web/print_dialog.hpp"

#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

gboolean run_print_dialog(gpointer data) noexcept {
  auto* view = static_cast<WebKitWebView*>(data);
  auto operation = adopt_object(webkit_print_operation_new(view));
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  (void)webkit_print_operation_run_dialog(operation.get(),
                                          GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace

void open_print_dialog(WebKitWebView* view) {
  // The reference keeps the view alive until the callback has run, and g_object_unref releases it
  // when the source is removed.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_print_dialog, g_object_ref(view), g_object_unref);
}

}  // namespace pravela::shell::gtk
