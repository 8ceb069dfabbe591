// Waiting in tests that drive a real GLib main loop (the GTK shell, a real engine).
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace pravela::test_loop {

// Runs the loop until the condition holds (true) or the time is up (false).
inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // A ticking source keeps the blocking iteration from sleeping past the deadline.
  guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met = condition();
  while (!met && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    met = condition();
  }
  g_source_remove(tick);
  return met;
}

// Runs the loop for a while: for "nothing else happens" checks.
inline void pump(int milliseconds) {
  (void)wait_until([] { return false; }, milliseconds);
}

}  // namespace pravela::test_loop
