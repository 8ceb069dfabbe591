#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

// The entry rides on both of its GObjects, so that a signal of either finds it.
constexpr char kEntryKey[] = "pravela-window-entry";

}  // namespace

WindowEntry* entry_of_window(GtkWindow* window) {
  return static_cast<WindowEntry*>(g_object_get_data(G_OBJECT(window), kEntryKey));
}

WindowEntry* entry_of_view(WebKitWebView* view) {
  return static_cast<WindowEntry*>(g_object_get_data(G_OBJECT(view), kEntryKey));
}

void attach_entry(WindowEntry& entry) {
  g_object_set_data(G_OBJECT(entry.window.get()), kEntryKey, &entry);
  g_object_set_data(G_OBJECT(entry.view), kEntryKey, &entry);
}

void detach_entry(WindowEntry& entry) {
  g_object_set_data(G_OBJECT(entry.window.get()), kEntryKey, nullptr);
  g_object_set_data(G_OBJECT(entry.view), kEntryKey, nullptr);
}

}  // namespace pravela::shell::gtk
