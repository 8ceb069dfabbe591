#include "app/glib_ui_thread.hpp"

#include <memory>

namespace pravela::shell::gtk {
namespace {

using Job = std::function<void()>;

gboolean run_job(gpointer data) noexcept {
  auto* job = static_cast<Job*>(data);
  try {
    (*job)();
  } catch (...) {
    // A job must not take the loop down with it; the shell's jobs report failures as values.
  }
  return G_SOURCE_REMOVE;
}

void free_job(gpointer data) noexcept {
  delete static_cast<Job*>(data);
}

}  // namespace

GlibUiThread::GlibUiThread()
    : owner_(std::this_thread::get_id()), context_(g_main_context_ref(g_main_context_default())) {}

GlibUiThread::~GlibUiThread() {
  g_main_context_unref(context_);
}

bool GlibUiThread::is_current() const {
  return std::this_thread::get_id() == owner_;
}

bool GlibUiThread::post(std::function<void()> job) {
  if (is_closed()) return false;
  auto owned = std::make_unique<Job>(std::move(job));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_job, owned.release(), free_job);
  g_source_attach(source, context_);  // thread-safe; wakes the loop
  g_source_unref(source);
  return true;
}

}  // namespace pravela::shell::gtk
