#include "pravela/shell/plumbing/tasks.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace pravela::shell {
namespace detail {

// Shared by the UiThread and every job it has posted, so a job that runs after its waiter
// gave up (or after the UiThread object is gone) still finds valid state.
struct UiWaitState {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
};

}  // namespace detail

namespace {

enum class JobState { Queued, Running, Done, Abandoned };

}  // namespace

UiThread::UiThread() : waits_(std::make_shared<detail::UiWaitState>()) {}

UiThread::~UiThread() {
  close();
}

bool UiThread::post_and_wait(std::function<void()> job) {
  auto waits = waits_;
  auto state = std::make_shared<JobState>(JobState::Queued);
  {
    std::lock_guard lock(waits->mutex);
    if (waits->closed) return false;
  }
  bool posted = post([waits, state, job = std::move(job)] {
    {
      std::lock_guard lock(waits->mutex);
      if (*state != JobState::Queued) return;  // the waiter has gone; its locals with it
      *state = JobState::Running;
    }
    job();
    {
      std::lock_guard lock(waits->mutex);
      *state = JobState::Done;
    }
    waits->changed.notify_all();
  });
  if (!posted) return false;

  std::unique_lock lock(waits->mutex);
  // A job already running is let finish even after close: it is on the UI thread right now and
  // writes into the caller's locals.
  waits->changed.wait(lock, [&] {
    return *state == JobState::Done || (waits->closed && *state == JobState::Queued);
  });
  if (*state == JobState::Done) return true;
  *state = JobState::Abandoned;
  return false;
}

bool UiThread::post_and_wait_for_finish(std::function<void(std::function<void()> finish)> job) {
  auto waits = waits_;
  auto state = std::make_shared<JobState>(JobState::Queued);
  {
    std::lock_guard lock(waits->mutex);
    if (waits->closed) return false;
  }
  std::function<void()> finish = [waits, state] {
    {
      std::lock_guard lock(waits->mutex);
      if (*state != JobState::Running) return;  // abandoned, or finished once already
      *state = JobState::Done;
    }
    waits->changed.notify_all();
  };
  bool posted = post([waits, state, finish, job = std::move(job)] {
    {
      std::lock_guard lock(waits->mutex);
      if (*state != JobState::Queued) return;
      *state = JobState::Running;
    }
    job(finish);
  });
  if (!posted) return false;

  std::unique_lock lock(waits->mutex);
  // Unlike post_and_wait, a started job is not waited for after close: its answer would come
  // from a loop that no longer runs.
  waits->changed.wait(lock, [&] { return *state == JobState::Done || waits->closed; });
  if (*state == JobState::Done) return true;
  *state = JobState::Abandoned;
  return false;
}

void UiThread::close() {
  {
    std::lock_guard lock(waits_->mutex);
    waits_->closed = true;
  }
  waits_->changed.notify_all();
}

bool UiThread::is_closed() const {
  std::lock_guard lock(waits_->mutex);
  return waits_->closed;
}

struct TaskRuntime::State {
  std::mutex mutex;
  std::condition_variable work;
  std::deque<std::function<void()>> queue;
  bool stopped = false;
};

TaskRuntime::TaskRuntime(std::size_t workers) : state_(std::make_shared<State>()) {
  if (workers == 0) workers = 1;
  for (std::size_t i = 0; i < workers; ++i) {
    // Detached on purpose: exit never waits for a task, and the shared state keeps whatever a
    // late worker touches alive.
    std::thread([state = state_] { work_loop(state); }).detach();
  }
}

TaskRuntime::~TaskRuntime() {
  shutdown();
}

bool TaskRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return false;
    state_->queue.push_back(std::move(task));
  }
  state_->work.notify_one();
  return true;
}

void TaskRuntime::shutdown() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    dropped.swap(state_->queue);
  }
  state_->work.notify_all();
  // The dropped tasks are destroyed here, outside the lock, in case they own heavy things.
}

void TaskRuntime::work_loop(const std::shared_ptr<State>& state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->mutex);
      state->work.wait(lock, [&] { return state->stopped || !state->queue.empty(); });
      if (state->stopped) return;
      task = std::move(state->queue.front());
      state->queue.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task has no one to report to; a throwing one must not take its worker down.
    }
  }
}

}  // namespace pravela::shell
