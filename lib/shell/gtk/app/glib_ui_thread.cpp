#include "app/glib_ui_thread.hpp"

#include <memory>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {
namespace {

using Job = std::function<void()>;

gboolean run_job(gpointer data) noexcept {
  auto* job = static_cast<Job*>(data);
  // A job must not take the loop down with it; the shell's jobs report failures as values.
  guarded(*job);
  return G_SOURCE_REMOVE;
}

void free_job(gpointer data) noexcept {
  delete static_cast<Job*>(data);
}

}  // namespace

GlibUiThread::GlibUiThread()
    : owner_(std::this_thread::get_id()), context_(g_main_context_ref(g_main_context_default())) {}

GlibUiThread::~GlibUiThread() = default;

bool GlibUiThread::is_current() const {
  return std::this_thread::get_id() == owner_;
}

bool GlibUiThread::post(std::function<void()> job) {
  if (is_closed()) return false;
  auto owned = std::make_unique<Job>(std::move(job));
  GSourcePtr source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), run_job, owned.release(), free_job);
  g_source_attach(source.get(), context_.get());  // thread-safe; wakes the loop
  return true;
}

}  // namespace pravela::shell::gtk
