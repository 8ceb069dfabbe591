// Smoke tests of the web side of the GTK shell against the real thing: dropped files. WebKitGTK
// pages served from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include <glib/gstdio.h>

#include "harness.hpp"

namespace pravela::test {
namespace {

using nlohmann::json;

// A window of the test's own that offers a file by drag and drop, as a file manager would.
struct DragSource {
  GtkWidget* window = nullptr;
  std::string uri_list;

  explicit DragSource(const std::string& path) {
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    uri_list = std::string(uri) + "\r\n";
    g_free(uri);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkTargetEntry target{const_cast<char*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint,
                                    guint, gpointer self) {
                       auto& list = static_cast<DragSource*>(self)->uri_list;
                       gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                              reinterpret_cast<const guchar*>(list.data()),
                                              static_cast<gint>(list.size()));
                     }),
                     this);
    gtk_window_move(GTK_WINDOW(window), 1500, 100);
    gtk_widget_show_all(window);
  }
  ~DragSource() { gtk_widget_destroy(window); }
};

void drag_from_to(int from_x, int from_y, int to_x, int to_y) {
  xdotool("mousemove " + std::to_string(from_x) + " " + std::to_string(from_y) + " mousedown 1");
  pump(100);
  // In steps: GTK starts a drag only after the pointer has moved past its threshold.
  for (int step = 1; step <= 10; ++step) {
    int x = from_x + (to_x - from_x) * step / 10;
    int y = from_y + (to_y - from_y) * step / 10;
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    pump(50);
  }
  pump(200);
  xdotool("mouseup 1");
}

TEST(DroppedFiles, ReachThePageAndNeverReplaceIt) {
  origin_a().serve("/drop.html", page(R"(<!doctype html><body style="margin:0;height:100vh">
    <script>
    document.addEventListener('dragover', function (e) { e.preventDefault(); });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      window.dropped = Array.from(e.dataTransfer.types).join(',');
    });
    </script></body>)"));
  origin_a().serve("/ignores-drops.html",
                   page("<!doctype html><body style=\"margin:0;height:100vh\">x</body>"));
  std::string folder = g_get_tmp_dir();
  std::string path = folder + "/pravela-dropped.txt";
  {
    std::ofstream file(path);
    file << "dropped content";
  }
  DragSource source(path);
  GtkWindow* source_window = GTK_WINDOW(source.window);
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(source_window)); }));
  pump(300);
  gint sx = 0, sy = 0;
  gtk_window_get_position(source_window, &sx, &sy);

  WebKitWebView* view = build_and_load(principal("drop", origin_a().url("/drop.html")));
  ASSERT_NE(view, nullptr);
  auto window = app().find_window("drop");
  const shell::PhysicalPosition at{100, 100};
  ASSERT_TRUE(window->set_position(at));
  ASSERT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == at; }));
  pump(200);

  drag_from_to(sx + 60, sy + 60, at.x + 300, at.y + 300);
  EXPECT_TRUE(wait_until([&] { return evaluate(view, "window.dropped || ''") != "\"\""; }));
  // WebKitGTK hands the page a URI-list drag; it keeps the file's own data and address from
  // the page (dataTransfer.files stays empty in this version).
  EXPECT_NE(evaluate(view, "window.dropped").find("text/uri-list"), std::string::npos);

  // A window whose shell takes drops for itself: the page sees none.
  shell::WindowSpec taking = principal("drop-taken", origin_a().url("/drop.html"));
  taking.shell_handles_dropped_files = true;
  WebKitWebView* taken = build_and_load(std::move(taking));
  ASSERT_NE(taken, nullptr);
  auto taken_window = app().find_window("drop-taken");
  const shell::PhysicalPosition beside{700, 100};
  ASSERT_TRUE(taken_window->set_position(beside));
  ASSERT_TRUE(wait_until([&] {
    return taken_window->outer_position().value_or(shell::PhysicalPosition{}) == beside;
  }));
  pump(200);
  drag_from_to(sx + 60, sy + 60, beside.x + 300, beside.y + 300);
  pump(1000);
  EXPECT_EQ(evaluate(taken, "window.dropped === undefined"), "true");

  // A page that does not take the drop stays where it is: the file is not opened in its place.
  std::string ignoring = origin_a().url("/ignores-drops.html");
  webkit_web_view_load_uri(view, ignoring.c_str());
  ASSERT_TRUE(wait_for_page(view, ignoring));
  evaluate(view, "window.marker = 5; 1");
  drag_from_to(sx + 60, sy + 60, at.x + 300, at.y + 300);
  pump(1000);
  EXPECT_EQ(evaluate(view, "window.marker + location.href"), json("5" + ignoring).dump());
  g_remove(path.c_str());
}

}  // namespace
}  // namespace pravela::test
