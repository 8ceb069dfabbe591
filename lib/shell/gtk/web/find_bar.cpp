/*
 * Builds a search bar over a web view and ties its widgets to WebKit's find controller. The state
 * sits in one heap struct stored on the view under a key, so the public functions need just the
 * view and do nothing, or answer null, when it has no bar. Typing starts a search, and the outcome
 * comes back later through the controller's signals, which write the label. Buttons and keys go
 * through the same public functions as outside callers. Opening starts the search anew because
 * closing ends it.
 */
#include "web/find_bar.hpp"

#include <string>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/texts.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kBarKey[] = "pravela-find-bar";

constexpr guint kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// Matches past this are not counted; the label says so.
constexpr guint kMaxCounted = 1000;

// Owned by the view (its data), so it outlives every widget of the bar that could call it.
struct FindBar {
  // Borrowed, as the view owns this struct; a counted reference here would form a cycle and keep
  // both alive.
  WebKitWebView* view = nullptr;
  // This and the two pointers below are borrowed from the widget tree and set by build_bar, so
  // they are null until it has run.
  GtkRevealer* revealer = nullptr;
  GtkEntry* entry = nullptr;
  GtkLabel* count = nullptr;
};

FindBar* bar_of(WebKitWebView* view) {
  return static_cast<FindBar*>(g_object_get_data(G_OBJECT(view), kBarKey));
}

WebKitFindController* controller_of(const FindBar& bar) {
  return webkit_web_view_get_find_controller(bar.view);
}

// The error style goes on the entry, not on the label. Each call sets or clears it, so a failed
// search leaves no mark on the next successful one.
void show_count(FindBar& bar, const std::string& text, bool failed) {
  gtk_label_set_text(bar.count, text.c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(bar.entry));
  if (failed) {
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
  } else {
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
  }
}

// Returns before the result is known: on_found or on_not_found fills the label later. With an
// empty field no search starts and so no signal would come, which is why the old highlight, count
// and error style are cleared here directly.
void search(FindBar& bar) {
  const char* text = gtk_entry_get_text(bar.entry);
  if (text == nullptr || *text == '\0') {
    webkit_find_controller_search_finish(controller_of(bar));
    show_count(bar, "", false);
    return;
  }
  webkit_find_controller_search(controller_of(bar), text, kFindOptions, kMaxCounted);
}

bool has_text(const FindBar& bar) {
  const char* text = gtk_entry_get_text(bar.entry);
  return text != nullptr && *text != '\0';
}

void on_found(WebKitFindController*, guint matches, gpointer data) noexcept {
  auto& bar = *static_cast<FindBar*>(data);
  // The qualified call is needed because the local variable hides the function of the same name,
  // even in its own initializer. With the cap at 1000, 999 matches are shown as a number, while
  // 1000 or more get the wording for too many, filled with 1000.
  std::string text = matches == 1 ? std::string(shell::text(Text::FindOneMatch))
                     : matches >= kMaxCounted
                         ? filled(Text::FindTooMany, {std::to_string(kMaxCounted)})
                         : filled(Text::FindMatches, {std::to_string(matches)});
  show_count(bar, text, false);
}

void on_not_found(WebKitFindController*, gpointer data) noexcept {
  show_count(*static_cast<FindBar*>(data), std::string(text(Text::FindNoMatch)), true);
}

void on_search_changed(GtkSearchEntry*, gpointer data) noexcept {
  search(*static_cast<FindBar*>(data));
}

void on_activate(GtkEntry*, gpointer data) noexcept {
  find_next(static_cast<FindBar*>(data)->view);
}

void on_next_match(GtkSearchEntry*, gpointer data) noexcept {
  find_next(static_cast<FindBar*>(data)->view);
}

void on_previous_match(GtkSearchEntry*, gpointer data) noexcept {
  find_previous(static_cast<FindBar*>(data)->view);
}

// GtkSearchEntry emits this for Escape, so the key closes the bar while the entry has the focus.
void on_stop_search(GtkSearchEntry*, gpointer data) noexcept {
  close_find_bar(static_cast<FindBar*>(data)->view);
}

// Shift+Enter goes backwards. This handler runs before the entry's own key handling, and TRUE ends
// the event there, so one press cannot also activate the entry and step forward; other keys get
// FALSE and type as usual.
gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
  bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
  if (!enter || (event->state & GDK_SHIFT_MASK) == 0) return FALSE;
  find_previous(static_cast<FindBar*>(data)->view);
  return TRUE;
}

void on_previous_clicked(GtkButton*, gpointer data) noexcept {
  find_previous(static_cast<FindBar*>(data)->view);
}

void on_next_clicked(GtkButton*, gpointer data) noexcept {
  find_next(static_cast<FindBar*>(data)->view);
}

void on_close_clicked(GtkButton*, gpointer data) noexcept {
  close_find_bar(static_cast<FindBar*>(data)->view);
}

GtkWidget* icon_button(const char* icon, const char* tooltip, GCallback clicked, FindBar* bar) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  // A click leaves the focus in the entry, so Enter and Shift+Enter keep stepping through matches
  // after a button was used.
  gtk_widget_set_can_focus(button, FALSE);
  g_signal_connect(button, "clicked", clicked, bar);
  return button;
}

GtkWidget* build_bar(FindBar* bar) {
  GtkWidget* entry = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry),
                                 std::string(text(Text::FindPlaceholder)).c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 24);
  bar->entry = GTK_ENTRY(entry);
  g_signal_connect(entry, "search-changed", G_CALLBACK(on_search_changed), bar);
  g_signal_connect(entry, "activate", G_CALLBACK(on_activate), bar);
  g_signal_connect(entry, "next-match", G_CALLBACK(on_next_match), bar);
  g_signal_connect(entry, "previous-match", G_CALLBACK(on_previous_match), bar);
  g_signal_connect(entry, "stop-search", G_CALLBACK(on_stop_search), bar);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(on_entry_key), bar);

  GtkWidget* count = gtk_label_new("");
  gtk_widget_set_margin_start(count, 6);
  gtk_widget_set_margin_end(count, 6);
  gtk_style_context_add_class(gtk_widget_get_style_context(count), GTK_STYLE_CLASS_DIM_LABEL);
  bar->count = GTK_LABEL(count);

  GtkWidget* arrows = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(arrows), GTK_STYLE_CLASS_LINKED);
  // The temporary tooltip string lives until the end of this statement, which is enough because
  // GTK keeps its own copy.
  gtk_container_add(GTK_CONTAINER(arrows),
                    icon_button("go-up-symbolic", std::string(text(Text::FindPrevious)).c_str(),
                                G_CALLBACK(on_previous_clicked), bar));
  gtk_container_add(GTK_CONTAINER(arrows),
                    icon_button("go-down-symbolic", std::string(text(Text::FindNext)).c_str(),
                                G_CALLBACK(on_next_clicked), bar));
  GtkWidget* close =
      icon_button("window-close-symbolic", std::string(text(Text::FindClose)).c_str(),
                  G_CALLBACK(on_close_clicked), bar);
  gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(row), 6);
  gtk_container_add(GTK_CONTAINER(row), entry);
  gtk_container_add(GTK_CONTAINER(row), count);
  gtk_container_add(GTK_CONTAINER(row), arrows);
  gtk_container_add(GTK_CONTAINER(row), close);

  // A framed box with the window's background: it reads as the program's, not the page's.
  GtkWidget* frame = gtk_frame_new(nullptr);
  GtkStyleContext* style = gtk_widget_get_style_context(frame);
  gtk_style_context_add_class(style, GTK_STYLE_CLASS_BACKGROUND);
  gtk_style_context_add_class(style, "app-notification");
  gtk_container_add(GTK_CONTAINER(frame), row);

  GtkWidget* revealer = gtk_revealer_new();
  gtk_revealer_set_transition_type(GTK_REVEALER(revealer), GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  // An alignment other than fill keeps the revealer at its natural size in the corner; filling
  // would lay it over the whole page.
  gtk_widget_set_halign(revealer, GTK_ALIGN_END);
  gtk_widget_set_valign(revealer, GTK_ALIGN_START);
  gtk_widget_set_margin_end(revealer, 16);
  gtk_container_add(GTK_CONTAINER(revealer), frame);
  bar->revealer = GTK_REVEALER(revealer);
  return revealer;
}

enum class Direction { Next, Previous };

// With nothing to look for yet, or the bar closed, the bar opens instead (and searches anew).
void find_again(WebKitWebView* view, Direction direction) {
  FindBar* bar = bar_of(view);
  if (bar == nullptr) return;
  // A closed bar can still hold text, but close_find_bar has finished that search, so there is
  // nothing to step through. Opening searches forward from scratch, even when the previous match
  // was asked for.
  if (!has_text(*bar) || !gtk_revealer_get_reveal_child(bar->revealer)) {
    open_find_bar(view);
  } else if (direction == Direction::Next) {
    webkit_find_controller_search_next(controller_of(*bar));
  } else {
    webkit_find_controller_search_previous(controller_of(*bar));
  }
}

}  // namespace

// Call it once per view: a second call would replace the stored struct and free the first one
// while its widgets' signals still point to it.
GtkWidget* add_find_bar(WebKitWebView* view) {
  auto* bar = new FindBar{.view = view};
  g_object_set_data_full(G_OBJECT(view), kBarKey, bar,
                         [](gpointer data) noexcept { delete static_cast<FindBar*>(data); });
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  GtkWidget* revealer = build_bar(bar);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), revealer);
  // The children are shown now, so that showing the revealer alone is enough later. This has to
  // come before the no-show-all flag, which would make this call skip the revealer; the flag then
  // keeps a show-all on the window from bringing the bar up.
  gtk_widget_show_all(revealer);
  gtk_revealer_set_reveal_child(bar->revealer, FALSE);
  // Hidden, the bar must not take the page's clicks under its corner.
  gtk_widget_set_no_show_all(revealer, TRUE);
  gtk_widget_hide(revealer);
  gtk_widget_show(overlay);
  WebKitFindController* controller = webkit_web_view_get_find_controller(view);
  g_signal_connect(controller, "found-text", G_CALLBACK(on_found), bar);
  g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(on_not_found), bar);
  return overlay;
}

GtkEntry* find_bar_entry(WebKitWebView* view) {
  FindBar* bar = bar_of(view);
  return bar != nullptr ? bar->entry : nullptr;
}

void open_find_bar(WebKitWebView* view) {
  FindBar* bar = bar_of(view);
  if (bar == nullptr) return;
  // Undoes the hide in close_find_bar and comes first, so that the slide and the focus act on a
  // visible widget. On a bar that is already open, the call just takes the focus back and repeats
  // the search.
  gtk_widget_show(GTK_WIDGET(bar->revealer));
  gtk_revealer_set_reveal_child(bar->revealer, TRUE);
  gtk_widget_grab_focus(GTK_WIDGET(bar->entry));  // selects the text, so typing replaces it
  search(*bar);
}

void find_next(WebKitWebView* view) {
  find_again(view, Direction::Next);
}

void find_previous(WebKitWebView* view) {
  find_again(view, Direction::Previous);
}

void close_find_bar(WebKitWebView* view) {
  FindBar* bar = bar_of(view);
  if (bar == nullptr) return;
  webkit_find_controller_search_finish(controller_of(*bar));
  // find_again reads this flag to tell a closed bar from an open one, so hiding alone would not
  // do. The hide that follows at once cuts the closing slide short. The entry keeps its text for
  // the next opening.
  gtk_revealer_set_reveal_child(bar->revealer, FALSE);
  gtk_widget_hide(GTK_WIDGET(bar->revealer));
  gtk_widget_grab_focus(GTK_WIDGET(view));
}

}  // namespace pravela::shell::gtk
