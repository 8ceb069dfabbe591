// The engine's floor: one GTK window with one web view that loads one page, and nothing else.
// The benchmark compares the program against it, so it does no more than any such window must.
//
//   pravela_floor_window [--sandbox] [--no-acceleration] [--channel] URL
//
//   --sandbox          the web process runs under bubblewrap, as the program's do
//   --no-acceleration  WebKit's hardware-acceleration policy NEVER
//   --channel          a script-message handler "pravelaBench" that answers every message with
//                      null: the raw page -> host -> page round trip the program's channel is
//                      weighed against
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

struct Options {
  bool sandbox = false;
  bool no_acceleration = false;
  bool channel = false;
  const char* url = nullptr;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sandbox") == 0) {
      options.sandbox = true;
    } else if (std::strcmp(argv[i], "--no-acceleration") == 0) {
      options.no_acceleration = true;
    } else if (std::strcmp(argv[i], "--channel") == 0) {
      options.channel = true;
    } else if (argv[i][0] != '-' && options.url == nullptr) {
      options.url = argv[i];
    } else {
      return false;
    }
  }
  return options.url != nullptr;
}

gboolean answer_null(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                     gpointer) {
  JSCValue* null_value = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, null_value);
  g_object_unref(null_value);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--sandbox] [--no-acceleration] [--channel] URL\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  WebKitWebContext* context = webkit_web_context_get_default();
  if (options.sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (options.channel) {
    g_signal_connect(content, "script-message-with-reply-received::pravelaBench",
                     G_CALLBACK(answer_null), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "pravelaBench",
                                                                           nullptr);
  }
  WebKitSettings* settings = webkit_settings_new();
  if (options.no_acceleration) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // The view takes ownership of the floating reference; the window owns the view.
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content, "settings", settings, nullptr));
  g_object_unref(content);
  g_object_unref(settings);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.url);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
