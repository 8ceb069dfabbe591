#include "web/user_input.hpp"

#include "pravela/shell/rules/page/zoom.hpp"
#include "pravela/shell/rules/window/element_full_screen.hpp"
#include "pravela/shell/rules/window/user_actions.hpp"
#include "web/find_bar.hpp"
#include "web/print_dialog.hpp"
#include "web/view_context_menu.hpp"
#include "web/zoom_memory.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kStateKey[] = "pravela-user-input";
// Where the shell's own scripts run: the page's main world cannot change what they call.
constexpr char kShellWorld[] = "pravela-shell";
// The mouse's side buttons as X11 numbers them; GDK names only the first three.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

// What the handlers keep about a view between events; owned by the view.
struct InputState {
  WheelZoom wheel;
  ElementFullScreen element;
};

InputState& state_of(WebKitWebView* view) {
  auto* state = static_cast<InputState*>(g_object_get_data(G_OBJECT(view), kStateKey));
  if (state == nullptr) {
    state = new InputState;
    g_object_set_data_full(G_OBJECT(view), kStateKey, state,
                           [](gpointer data) noexcept { delete static_cast<InputState*>(data); });
  }
  return *state;
}

Modifiers modifiers_of(guint state) {
  return Modifiers{.control = (state & GDK_CONTROL_MASK) != 0,
                   .shift = (state & GDK_SHIFT_MASK) != 0,
                   .alt = (state & GDK_MOD1_MASK) != 0,
                   .super = (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0};
}

Key key_of(guint keyval) {
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_Escape:
      return Key::Escape;
    case GDK_KEY_F3:
      return Key::F3;
    case GDK_KEY_F5:
      return Key::F5;
    case GDK_KEY_F11:
      return Key::F11;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return Key::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return Key::Right;
    case GDK_KEY_plus:
    case GDK_KEY_KP_Add:
      return Key::Plus;
    case GDK_KEY_equal:
      return Key::Equal;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      return Key::Minus;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      return Key::Zero;
    case GDK_KEY_f:
      return Key::F;
    case GDK_KEY_g:
      return Key::G;
    case GDK_KEY_p:
      return Key::P;
    case GDK_KEY_r:
      return Key::R;
    case GDK_KEY_Back:
      return Key::BrowserBack;
    case GDK_KEY_Forward:
      return Key::BrowserForward;
    case GDK_KEY_Refresh:
    case GDK_KEY_Reload:
      return Key::BrowserRefresh;
    default:
      return Key::Other;
  }
}

FullScreenState full_screen_of(const WindowEntry& entry) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(entry.window.get()));
  bool full = window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN);
  return FullScreenState{.window = full, .element = state_of(entry.view).element.active()};
}

void set_zoom(WindowEntry& entry, double level) {
  webkit_web_view_set_zoom_level(entry.view, level);
  // Popups open at 100 % each time; the principal windows keep theirs.
  if (entry.channel_window && entry.context->zoom != nullptr) {
    entry.context->zoom->remember(entry.label, level);
  }
}

void leave_element_full_screen(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(view, "document.exitFullscreen()", -1, kShellWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Every action of the table; the find bar's own keys reach the bar itself.
void act(WindowEntry& entry, UserAction action) {
  WebKitWebView* view = entry.view;
  GtkWindow* window = entry.window.get();
  const double zoom = webkit_web_view_get_zoom_level(view);
  switch (action) {
    case UserAction::None:
      return;
    case UserAction::Reload:
      return webkit_web_view_reload(view);
    case UserAction::ReloadBypassingCache:
      return webkit_web_view_reload_bypass_cache(view);
    case UserAction::GoBack:
      if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
      return;
    case UserAction::GoForward:
      if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
      return;
    case UserAction::ZoomIn:
      return set_zoom(entry, zoom_in(zoom));
    case UserAction::ZoomOut:
      return set_zoom(entry, zoom_out(zoom));
    case UserAction::ZoomReset:
      return set_zoom(entry, kDefaultZoom);
    case UserAction::Find:
      return open_find_bar(view);
    case UserAction::FindNext:
      return find_next(view);
    case UserAction::FindPrevious:
      return find_previous(view);
    case UserAction::Print:
      return open_print_dialog(view);
    case UserAction::EnterFullScreen:
      return gtk_window_fullscreen(window);
    case UserAction::LeaveFullScreen:
      return gtk_window_unfullscreen(window);
    case UserAction::LeaveElementFullScreen:
      return leave_element_full_screen(view);
  }
}

// The handlers find the window's entry through the view, each time: a window being torn down
// has none, and its events are dropped.
gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer) noexcept {
  WindowEntry* entry = entry_of_view(WEBKIT_WEB_VIEW(widget));
  if (entry == nullptr) return FALSE;
  UserAction action = key_action(KeyPress{key_of(event->keyval), modifiers_of(event->state)},
                                 full_screen_of(*entry));
  act(*entry, action);
  return action != UserAction::None;
}

// The engine answers every arrow key as handled (it scrolls, or tries to), so Alt+Left and
// Alt+Right never come back after the page: they are taken before it, as the mouse's side
// buttons are.
gboolean on_key_before_page(GtkWidget* widget, GdkEventKey* event, gpointer) noexcept {
  Key key = key_of(event->keyval);
  if (key != Key::Left && key != Key::Right) return FALSE;
  return on_key(widget, event, nullptr);
}

// Keys typed in the find bar: the bar keeps Escape and Enter; the others act as over the page.
gboolean on_find_bar_key(GtkWidget*, GdkEventKey* event, gpointer view) noexcept {
  WindowEntry* entry = entry_of_view(WEBKIT_WEB_VIEW(view));
  if (entry == nullptr) return FALSE;
  Key key = key_of(event->keyval);
  if (key == Key::Escape) return FALSE;
  UserAction action = key_action(KeyPress{key, modifiers_of(event->state)}, full_screen_of(*entry));
  if (action == UserAction::Find) {
    gtk_editable_select_region(GTK_EDITABLE(find_bar_entry(entry->view)), 0, -1);
    return TRUE;
  }
  act(*entry, action);
  return action != UserAction::None;
}

gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer) noexcept {
  WindowEntry* entry = entry_of_view(WEBKIT_WEB_VIEW(widget));
  if (entry == nullptr || event->type != GDK_BUTTON_PRESS) return FALSE;
  SideButton button = event->button == kBackButton      ? SideButton::Back
                      : event->button == kForwardButton ? SideButton::Forward
                                                        : SideButton::Other;
  UserAction action = side_button_action(button, modifiers_of(event->state));
  // The page sees the press too: it may have its own use for the side buttons.
  act(*entry, action);
  return FALSE;
}

gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer) noexcept {
  WindowEntry* entry = entry_of_view(WEBKIT_WEB_VIEW(widget));
  if (entry == nullptr) return FALSE;
  double delta_y = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      delta_y = -1;
      break;
    case GDK_SCROLL_DOWN:
      delta_y = 1;
      break;
    case GDK_SCROLL_SMOOTH:
      delta_y = event->delta_y;
      break;
    default:
      return FALSE;
  }
  UserAction action = state_of(entry->view).wheel.scrolled(delta_y, modifiers_of(event->state));
  act(*entry, action);
  return action != UserAction::None;
}

gboolean on_enter_full_screen(WebKitWebView* view, gpointer) noexcept {
  WindowEntry* entry = entry_of_view(view);
  if (entry == nullptr) return FALSE;
  // The engine puts the window in full screen itself (nothing changes for one that is).
  ignore(state_of(view).element.entered(full_screen_of(*entry).window));
  return FALSE;
}

gboolean on_leave_full_screen(WebKitWebView* view, gpointer) noexcept {
  // TRUE keeps the engine from taking the window out of full screen.
  return state_of(view).element.left() ? FALSE : TRUE;
}

}  // namespace

void connect_user_input(WindowEntry& entry) {
  WebKitWebView* view = entry.view;
  (void)state_of(view);
  if (entry.channel_window && entry.context->zoom != nullptr) {
    webkit_web_view_set_zoom_level(view, entry.context->zoom->level(entry.label));
  }
  // After the view's own handler: on its first pass it holds every key back until the page has
  // had it, then hands on again only the keys the page did not prevent (measured).
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_key), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_before_page), nullptr);
  g_signal_connect_after(view, "scroll-event", G_CALLBACK(on_scroll), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), nullptr);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter_full_screen), nullptr);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_leave_full_screen), nullptr);
  if (GtkEntry* find_entry = find_bar_entry(view)) {
    g_signal_connect(find_entry, "key-press-event", G_CALLBACK(on_find_bar_key), view);
  }
  connect_context_menu(view);
}

}  // namespace pravela::shell::gtk
