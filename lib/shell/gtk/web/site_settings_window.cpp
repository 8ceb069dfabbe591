/*
 * Shows the remembered site-permission answers in one window, a row for each, where an answer can
 * be changed or forgotten. fill empties the grid and builds it anew from SitePermissionFile: when
 * the window is made, after a forget, and when it is called up while open. The choice and the
 * button of a row carry their own RowTarget, so a handler knows its site and kind without counting
 * rows. Changes go straight to SitePermissionFile, with no step to apply them. g_window is set
 * when the window is built and cleared when it is destroyed, which keeps it to one.
 */
#include "web/site_settings_window.hpp"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "pravela/shell/texts.hpp"
#include "web/site_permission_file.hpp"

namespace pravela::shell::gtk {
namespace {

// Positions in the answer's combo box: the same numbers insert the entries, select one and read
// the choice back, so they must match the order of the list.
constexpr int kAllowRow = 0;
constexpr int kDenyRow = 1;

// The one open window; null when closed.
GtkWidget* g_window = nullptr;

// Holds copies of the strings, because the settings read by fill are gone by the time a handler
// runs.
struct RowTarget {
  std::string identifier;
  std::string site;
  SitePermission kind;
};

void fill(GtkWidget* list, const std::string& identifier);

void free_target(gpointer data) noexcept {
  delete static_cast<RowTarget*>(data);
}

// Only for widgets that went through attach_target: on others the stored pointer is null and must
// not be dereferenced.
RowTarget& target_of(GtkWidget* widget) {
  return *static_cast<RowTarget*>(g_object_get_data(G_OBJECT(widget), "site-setting"));
}

void attach_target(GtkWidget* widget, const std::string& identifier, const SiteSetting& setting) {
  // The widget owns the target from here on; GObject calls free_target when the widget is
  // finalized or the key is set again.
  g_object_set_data_full(G_OBJECT(widget), "site-setting",
                         new RowTarget{identifier, setting.site, setting.kind}, free_target);
}

void on_answer_changed(GtkComboBox* choice, gpointer) noexcept {
  guarded([&] {
    const RowTarget& target = target_of(GTK_WIDGET(choice));
    // Anything but the allow row counts as Deny, including the -1 that GTK returns when no row is
    // active.
    PermissionAnswer answer = gtk_combo_box_get_active(choice) == kAllowRow
                                  ? PermissionAnswer::Allow
                                  : PermissionAnswer::Deny;
    SitePermissionFile::of(target.identifier).remember(target.site, target.kind, answer);
  });
}

void on_forget(GtkButton* button, gpointer list) noexcept {
  guarded([&] {
    // A copy, not a reference: fill destroys this button, and the RowTarget with it, yet still
    // reads the identifier afterwards to load the settings.
    const RowTarget target = target_of(GTK_WIDGET(button));
    SitePermissionFile::of(target.identifier).forget(target.site, target.kind);
    // The button is destroyed with its row: fill after leaving its handler's data alone.
    fill(GTK_WIDGET(list), target.identifier);
  });
}

GtkWidget* label(const std::string& text, bool heading = false) {
  GtkWidget* widget = gtk_label_new(nullptr);
  if (heading) {
    // The escaping form turns an ampersand in the text into its entity, so the text cannot break
    // the markup around it.
    gchar* markup = g_markup_printf_escaped("<b>%s</b>", text.c_str());
    gtk_label_set_markup(GTK_LABEL(widget), markup);
    g_free(markup);
  } else {
    gtk_label_set_text(GTK_LABEL(widget), text.c_str());
  }
  // GTK centres a label's text by default; 0 puts it at the left edge, so the entries of a column
  // line up.
  gtk_label_set_xalign(GTK_LABEL(widget), 0);
  return widget;
}

GtkWidget* answer_choice(const std::string& identifier, const SiteSetting& setting) {
  GtkWidget* choice = gtk_combo_box_text_new();
  gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(choice), kAllowRow,
                                 std::string(answer_label(PermissionAnswer::Allow)).c_str());
  gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(choice), kDenyRow,
                                 std::string(answer_label(PermissionAnswer::Deny)).c_str());
  gtk_combo_box_set_active(GTK_COMBO_BOX(choice),
                           setting.answer == PermissionAnswer::Allow ? kAllowRow : kDenyRow);
  attach_target(choice, identifier, setting);
  // Connected last: selecting the initial row above also emits "changed", which would save the
  // answer just read, and the handler needs the target attached.
  g_signal_connect(choice, "changed", G_CALLBACK(on_answer_changed), nullptr);
  return choice;
}

void fill(GtkWidget* list, const std::string& identifier) {
  // The returned list is a copy, so destroying the children does not disturb the walk. Only its
  // cells are freed afterwards, as the widgets are not owned by it.
  GList* children = gtk_container_get_children(GTK_CONTAINER(list));
  for (GList* child = children; child != nullptr; child = child->next) {
    gtk_widget_destroy(GTK_WIDGET(child->data));
  }
  g_list_free(children);

  std::vector<SiteSetting> settings = SitePermissionFile::of(identifier).settings();
  if (settings.empty()) {
    // The message spans the four columns a row would use. Returning here also keeps the null
    // first_choice from reaching the focus call at the end.
    gtk_grid_attach(GTK_GRID(list), label(std::string(text(Text::SiteSettingsNothingKept))), 0, 0,
                    4, 1);
    gtk_widget_show_all(list);
    return;
  }
  gtk_grid_attach(GTK_GRID(list), label(std::string(text(Text::SiteSettingsSite)), true), 0, 0, 1,
                  1);
  gtk_grid_attach(GTK_GRID(list), label(std::string(text(Text::SiteSettingsKind)), true), 1, 0, 1,
                  1);
  gtk_grid_attach(GTK_GRID(list), label(std::string(text(Text::SiteSettingsAnswer)), true), 2, 0, 1,
                  1);
  // Row 0 holds the headings, so two settings take rows 1 and 2. The columns are site 0, kind 1,
  // answer 2 and the forget button 3.
  int row = 1;
  GtkWidget* first_choice = nullptr;
  for (const SiteSetting& setting : settings) {
    GtkWidget* site = label(site_label(setting.site));
    // The tooltip gives the site exactly as it is kept, next to the label made by site_label.
    gtk_widget_set_tooltip_text(site, setting.site.c_str());
    gtk_grid_attach(GTK_GRID(list), site, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(list), label(std::string(permission_label(setting.kind))), 1, row, 1,
                    1);
    GtkWidget* choice = answer_choice(identifier, setting);
    if (first_choice == nullptr) first_choice = choice;
    gtk_grid_attach(GTK_GRID(list), choice, 2, row, 1, 1);
    GtkWidget* forget =
        gtk_button_new_with_label(std::string(text(Text::SiteSettingsForget)).c_str());
    attach_target(forget, identifier, setting);
    // The grid is passed as a bare pointer; the button sits inside that grid and is destroyed with
    // it.
    g_signal_connect(forget, "clicked", G_CALLBACK(on_forget), list);
    gtk_grid_attach(GTK_GRID(list), forget, 3, row, 1, 1);
    ++row;
  }
  // GTK 3 widgets start out hidden, so rows added while the window is already open would not
  // appear without this.
  gtk_widget_show_all(list);
  // The keyboard starts at the first answer, whatever the window had focused before.
  gtk_widget_grab_focus(first_choice);
}

void on_destroyed(GtkWidget*, gpointer) noexcept {
  // Runs however the window is closed, by its button or by the window manager, so the next call
  // builds a new one instead of using a dead pointer.
  g_window = nullptr;
}

void on_close(GtkButton*, gpointer window) noexcept {
  gtk_widget_destroy(GTK_WIDGET(window));
}

GtkWidget* build_window(const std::string& identifier) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(text(Text::SiteSettingsTitle)).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 560, 360);
  gtk_window_set_role(GTK_WINDOW(window), "site-settings");
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(content), 16);
  GtkWidget* intro = label(std::string(text(Text::SiteSettingsIntro)));
  gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
  gtk_box_pack_start(GTK_BOX(content), intro, FALSE, FALSE, 0);

  GtkWidget* list = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(list), 16);
  gtk_grid_set_row_spacing(GTK_GRID(list), 6);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // No sideways scrolling: the grid's width sets the least width of the window, and only a long
  // list scrolls.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  // A grid cannot scroll by itself; GTK puts it in a viewport here, so the grid is not the direct
  // child of the scrolled window.
  gtk_container_add(GTK_CONTAINER(scrolled), list);
  gtk_box_pack_start(GTK_BOX(content), scrolled, TRUE, TRUE, 0);
  fill(list, identifier);
  // Kept for show_site_settings_window, which refills the grid later. No reference is taken: the
  // grid lives as long as the window that contains it.
  g_object_set_data(G_OBJECT(window), "list", list);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  GtkWidget* close =
      gtk_button_new_with_mnemonic(std::string(text(Text::SiteSettingsClose)).c_str());
  g_signal_connect(close, "clicked", G_CALLBACK(on_close), window);
  gtk_container_add(GTK_CONTAINER(buttons), close);
  gtk_box_pack_end(GTK_BOX(content), buttons, FALSE, FALSE, 0);

  gtk_container_add(GTK_CONTAINER(window), content);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroyed), nullptr);
  return window;
}

}  // namespace

// A call while the window is open reuses it and rebuilds its rows for the identifier given now,
// which may differ from the one it was opened with.
void show_site_settings_window(const std::string& identifier) {
  if (g_window == nullptr) {
    g_window = build_window(identifier);
    gtk_widget_show_all(g_window);
  } else {
    // Answers given since it opened show too.
    fill(GTK_WIDGET(g_object_get_data(G_OBJECT(g_window), "list")), identifier);
  }
  // Needed for a window that is already open, perhaps minimized or behind others: it asks the
  // window manager to bring it forward.
  gtk_window_present(GTK_WINDOW(g_window));
}

}  // namespace pravela::shell::gtk
