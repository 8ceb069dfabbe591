// The task runtime: fire-and-forget tasks on worker threads, and the way back to the UI thread
// for window operations (queries called from a worker wait for the UI thread's answer).
#pragma once

#include <functional>

namespace pravela::shell {

// Implemented by each shell over its event loop.
class UiThread {
 public:
  virtual ~UiThread() = default;
  virtual bool is_current() const = 0;
  // Runs the job on the UI thread later; false when the loop is gone (the job is dropped).
  virtual bool post(std::function<void()> job) = 0;
};

// Declared here, defined in tasks_runtime.hpp: TaskRuntime (worker pool) and run_on_ui().

}  // namespace pravela::shell
