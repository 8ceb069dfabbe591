// The task runtime: fire-and-forget tasks on worker threads, and the way back to the UI thread
// for window operations (called from a worker they wait for the UI thread's answer).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "pravela/shell/error.hpp"

namespace pravela::shell {

// The answer of every UI-thread operation that was still waiting when the loop ended.
inline constexpr std::string_view kUiThreadGoneText = "the application is shutting down";

namespace detail {
struct UiWaitState;
}

// The thread that runs the event loop. Each shell implements is_current and post over its
// loop; the waiting side is shared so that every shell ends its waits the same way.
class UiThread {
 public:
  UiThread();
  virtual ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  virtual bool is_current() const = 0;
  // Runs the job on the UI thread later; false when the loop is gone (the job is dropped).
  virtual bool post(std::function<void()> job) = 0;

  // Posts the job and blocks the calling (worker) thread until it has run. False when it will
  // not run: the loop refused it, or close() came first (the job is then never run, so it may
  // refer to the caller's locals). Never call it on the UI thread: use run_on_ui.
  bool post_and_wait(std::function<void()> job);

  // The same for a UI-thread call that answers later (an asynchronous call of the platform): the
  // job starts it and hands its completion `finish`, which the completion calls on the UI thread
  // once the answer is in; the worker waits for `finish`, not for the job's return. False as
  // above, and also when close() comes while the answer is still out: the job and its
  // completion must then write nowhere but into state they share (the caller has gone).
  bool post_and_wait_for_finish(std::function<void(std::function<void()> finish)> job);

  // The loop is ending: every post_and_wait still waiting answers false at once, and so does
  // every later one. Exit never waits for a worker.
  void close();
  bool is_closed() const;

 private:
  std::shared_ptr<detail::UiWaitState> waits_;
};

// Runs a window operation (a callable answering Result<T> or Status) on the UI thread and
// answers its result. On the UI thread it runs directly, because the UI thread never waits;
// from any other thread it waits for the UI thread, or answers kUiThreadGoneText at shutdown.
template <class Operation>
auto run_on_ui(UiThread& ui, Operation&& operation) -> std::invoke_result_t<Operation&> {
  using Answer = std::invoke_result_t<Operation&>;
  if (ui.is_current()) return std::invoke(operation);
  std::optional<Answer> answer;
  if (!ui.post_and_wait([&] { answer.emplace(std::invoke(operation)); })) {
    return fail(std::string(kUiThreadGoneText));
  }
  return std::move(*answer);
}

// Worker threads for background tasks. Tasks are started and forgotten: nothing waits for
// them, and shutdown neither runs the tasks still queued nor joins the workers.
class TaskRuntime {
 public:
  static constexpr std::size_t kDefaultWorkers = 4;

  explicit TaskRuntime(std::size_t workers = kDefaultWorkers);
  ~TaskRuntime();  // shuts down
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues the task for a worker; false (and the task is dropped) after shutdown.
  bool spawn(std::function<void()> task);

  // Stops taking tasks and drops the queued ones. Running tasks finish on their own threads,
  // which are detached: the caller never waits for them.
  void shutdown();

 private:
  struct State;
  static void work_loop(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace pravela::shell
