/*
 * Shows a page's script dialogs as modal GTK dialogs and returns to the main loop at once, leaving
 * the page waiting. on_script_dialog takes a reference on the engine's dialog, stores it in an
 * OpenDialog and ties that to the lifetime of the response handler. A response writes the answer
 * first and then destroys the widget; on_dialog_gone then closes the engine's dialog, which lets
 * the page go on. Destroying the widget without a response takes the same last step, so the page
 * is released either way.
 */
#include "web/page_dialogs.hpp"

#include <optional>
#include <string>

#include "pravela/shell/rules/page/page_dialog.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

PageDialogKind kind_of(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return PageDialogKind::Alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return PageDialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return PageDialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // The before-unload case leaves the switch, as would a type not listed here, and both become
      // LeavePage.
      break;
  }
  return PageDialogKind::LeavePage;
}

// The page waits for its dialog; the dialog holds it until it is answered or destroyed (with
// its window, or by a quit), which answers it as a cancel.
struct OpenDialog {
  WebKitScriptDialog* dialog;
  PageDialogKind kind;
  GtkEntry* entry = nullptr;  // the prompt's text field
};

void on_response(GtkDialog* widget, int response, gpointer data) noexcept {
  auto& open = *static_cast<OpenDialog*>(data);
  // Any response but OK, closing the dialog's window included, counts as a refusal.
  bool accepted = response == GTK_RESPONSE_OK;
  // Confirm and leave-page dialogs take a yes or no; an alert has no answer and a prompt answers
  // with text.
  if (open.kind != PageDialogKind::Alert && open.kind != PageDialogKind::Prompt) {
    webkit_script_dialog_confirm_set_confirmed(open.dialog, accepted);
  }
  if (open.kind == PageDialogKind::Prompt && accepted && open.entry != nullptr) {
    webkit_script_dialog_prompt_set_text(open.dialog, gtk_entry_get_text(open.entry));
  }
  // Destroying the widget drops the handler, but GObject holds the closure while it runs, so open
  // is freed only after this function returns.
  gtk_widget_destroy(GTK_WIDGET(widget));
}

void on_dialog_gone(gpointer data, GClosure*) noexcept {
  auto* open = static_cast<OpenDialog*>(data);
  // A prompt closed without OK answers null: the engine's default when no text was set.
  webkit_script_dialog_close(open->dialog);
  webkit_script_dialog_unref(open->dialog);
  delete open;
}

GtkWidget* build_dialog(GtkWindow* parent, const PageDialogText& text, OpenDialog& open,
                        const char* default_text) {
  // The page's text goes through %s because this argument is a printf format, where a percent sign
  // of the page's would be interpreted.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_DESTROY_WITH_PARENT),
      open.kind == PageDialogKind::Alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, "%s", text.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), text.title.c_str());
  if (!text.cancel_label.empty()) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), text.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), text.accept_label.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  if (open.kind == PageDialogKind::Prompt) {
    GtkWidget* field = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(field), default_text != nullptr ? default_text : "");
    // Enter in the field presses the default button, which is OK.
    gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_container_add(GTK_CONTAINER(area), field);
    gtk_widget_show(field);
    open.entry = GTK_ENTRY(field);
  }
  return dialog;
}

// The window's committed page, not its address: a page that has already started leaving for the
// panel is still the one that asks.
DialogAsker asker_of(const WindowEntry& entry) {
  const std::optional<url::Url>& page = entry.navigation.committed;
  if (!page) return {};
  return DialogAsker{.own_page = may_ask_for_permissions(entry.context->permissions, entry.label,
                                                         *page, entry.channel_window),
                     .site = page->host()};
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  GtkWindow* parent = entry.window.get();
  const char* title = gtk_window_get_title(parent);
  auto* open = new OpenDialog{.dialog = webkit_script_dialog_ref(dialog),
                              .kind = kind_of(webkit_script_dialog_get_dialog_type(dialog))};
  const char* message = webkit_script_dialog_get_message(dialog);
  PageDialogText text = page_dialog_text(open->kind, title != nullptr ? title : "", asker_of(entry),
                                         message != nullptr ? message : "");
  // The engine accepts this call for prompts only.
  const char* default_text = open->kind == PageDialogKind::Prompt
                                 ? webkit_script_dialog_prompt_get_default_text(dialog)
                                 : nullptr;
  GtkWidget* widget = build_dialog(parent, text, *open, default_text);
  // From here the signal connection owns open and frees it through on_dialog_gone once the widget
  // is gone.
  g_signal_connect_data(widget, "response", G_CALLBACK(on_response), open, on_dialog_gone,
                        GConnectFlags{});
  gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
  gtk_widget_show(widget);
  // TRUE tells the engine the dialog is handled, so it shows none of its own.
  return TRUE;
}

}  // namespace

void connect_page_dialogs(WindowEntry& entry) {
  g_signal_connect(entry.view, "script-dialog", G_CALLBACK(on_script_dialog), &entry);
}

}  // namespace pravela::shell::gtk
