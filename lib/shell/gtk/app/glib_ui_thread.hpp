// The UI thread of the GTK shell: the thread that runs the default GLib main context.
#pragma once

#include <functional>
#include <thread>

#include <glib.h>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::gtk {

class GlibUiThread final : public UiThread {
 public:
  // On the thread that will run the loop.
  GlibUiThread();
  ~GlibUiThread() override;

  bool is_current() const override;
  // An idle source on the default context: the job runs on a later loop iteration, even when
  // posted from the UI thread itself.
  bool post(std::function<void()> job) override;

 private:
  std::thread::id owner_;
  GMainContextPtr context_;
};

}  // namespace pravela::shell::gtk
