// The small find bar over a window's page (Ctrl+F): a search field, the number of matches,
// previous, next and close, in the program's language. It floats over the page's top right
// corner, so the page keeps its size while the bar comes and goes. UI thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

// Puts the view under an overlay that holds its find bar, hidden; the window holds the widget
// this answers in the view's place. The bar lives as long as the view.
GtkWidget* add_find_bar(WebKitWebView* view);

// Null for a view built without a bar.
GtkEntry* find_bar_entry(WebKitWebView* view);

// Shows the bar with its text selected and the focus in it; the last search is run again.
void open_find_bar(WebKitWebView* view);
// The next or previous match; with nothing to look for yet, the bar opens instead.
void find_next(WebKitWebView* view);
void find_previous(WebKitWebView* view);
// Hides the bar, clears the matches' highlight and gives the page the focus back.
void close_find_bar(WebKitWebView* view);

}  // namespace pravela::shell::gtk
