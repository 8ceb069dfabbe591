#include "app/open_dialogs.hpp"

#include <gtk/gtk.h>

#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {

void close_open_dialogs() {
  GList* toplevels = gtk_window_list_toplevels();
  // Answering one dialog can destroy others (its children): hold each until it is handled.
  for (GList* item = toplevels; item != nullptr; item = item->next) g_object_ref(item->data);
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    // A response ends gtk_dialog_run's own loop; the dialog's owner then destroys it.
    if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget)) {
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
    }
  }
  g_list_free_full(toplevels, g_object_unref);
}

}  // namespace pravela::shell::gtk
