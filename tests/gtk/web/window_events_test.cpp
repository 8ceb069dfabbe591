// Smoke tests of the web side of the GTK shell against the real thing: window events, placement and
// handles from worker threads. WebKitGTK pages served from loopback, under Xvfb with openbox and a
// private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "harness.hpp"

namespace pravela::test {
namespace {

bool has_event(const std::string& label, shell::WindowEventKind kind, std::size_t after) {
  auto& record = recorded();
  std::lock_guard lock(record.mutex);
  for (std::size_t i = after; i < record.window_events.size(); ++i) {
    if (record.window_events[i].first == label && record.window_events[i].second == kind) {
      return true;
    }
  }
  return false;
}

std::size_t event_count() {
  std::lock_guard lock(recorded().mutex);
  return recorded().window_events.size();
}

TEST(WindowEvents, IconifyIsAResizeAndACloseRequestCanBeCancelled) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("events", origin_a().url("/plain.html"))), nullptr);
  GtkWindow* gtk_window = window_titled("events");
  auto window = app().find_window("events");
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk_window)); }));

  std::size_t mark = event_count();
  gtk_window_iconify(gtk_window);
  EXPECT_TRUE(wait_until([&] { return window->is_minimized().value_or(false); }));
  EXPECT_TRUE(has_event("events", shell::WindowEventKind::Resized, mark));
  EXPECT_TRUE(window->is_visible().value_or(false));  // a minimized window is visible
  mark = event_count();
  ASSERT_TRUE(window->unminimize());
  EXPECT_TRUE(wait_until([&] { return !window->is_minimized().value_or(true); }));
  EXPECT_TRUE(has_event("events", shell::WindowEventKind::Resized, mark));

  protected_labels().push_back("events");
  mark = event_count();
  gtk_window_close(gtk_window);
  EXPECT_TRUE(wait_until(
      [&] { return has_event("events", shell::WindowEventKind::CloseRequested, mark); }));
  pump(200);
  EXPECT_TRUE(app().find_window("events"));
  EXPECT_TRUE(window->is_visible().value_or(false));
  // A close request that is over cannot be cancelled later.

  ASSERT_NE(build_and_load(principal("closable", origin_a().url("/plain.html"))), nullptr);
  auto closable = app().find_window("closable");
  gtk_window_close(window_titled("closable"));
  EXPECT_TRUE(wait_until([&] { return !app().find_window("closable"); }));
  auto gone = closable->show();
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().text.find("gone"), std::string::npos);
}

TEST(Placement, AHiddenWindowComesBackAtItsPlace) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("place", origin_a().url("/plain.html"))), nullptr);
  auto window = app().find_window("place");
  ASSERT_TRUE(window);
  const shell::PhysicalPosition target{300, 200};
  ASSERT_TRUE(window->set_position(target));
  ASSERT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == target; }));
  ASSERT_TRUE(window->hide());
  pump(200);
  EXPECT_EQ(window->outer_position().value_or(shell::PhysicalPosition{}), target);
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(
      wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window_titled("place"))); }));
  pump(300);
  EXPECT_EQ(window->outer_position().value_or(shell::PhysicalPosition{}), target);

  // Moved while hidden (one window taking another's place): it comes back at the new place.
  const shell::PhysicalPosition elsewhere{420, 260};
  ASSERT_TRUE(window->hide());
  pump(200);
  ASSERT_TRUE(window->set_position(elsewhere));
  ASSERT_TRUE(window->show());
  EXPECT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == elsewhere; }));
  pump(300);
  EXPECT_EQ(window->outer_position().value_or(shell::PhysicalPosition{}), elsewhere);
}

// A worker's window operations run on the UI thread and wait for it.
TEST(Handles, WorkAndAnswerFromAWorkerThread) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("worker", origin_a().url("/plain.html"))), nullptr);
  std::atomic<int> state{0};
  std::string title_seen;
  app().spawn([&] {
    auto window = app().find_window("worker");
    bool ok = window && window->set_title("from a worker") && window->is_visible().value_or(false);
    state = ok ? 1 : 2;
  });
  ASSERT_TRUE(wait_until([&] { return state != 0; }));
  EXPECT_EQ(state, 1);
  EXPECT_NE(window_titled("from a worker"), nullptr);
}

}  // namespace
}  // namespace pravela::test
