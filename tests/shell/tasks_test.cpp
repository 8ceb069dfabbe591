// The task runtime and the way back to the UI thread, with real threads and a small loop that
// the test thread runs as its UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell {
namespace {

using namespace std::chrono_literals;

// A UI loop on the thread that creates it. Waits are bounded only so that a fault fails the
// test instead of hanging it.
class TestLoop final : public UiThread {
 public:
  bool is_current() const override { return std::this_thread::get_id() == owner_; }
  bool post(std::function<void()> job) override {
    {
      std::lock_guard lock(mutex_);
      if (gone_) return false;
      jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
    return true;
  }
  // Runs posted jobs until done() holds.
  bool run_until(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    std::unique_lock lock(mutex_);
    while (!done()) {
      if (jobs_.empty()) {
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return false;
        continue;
      }
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
    return true;
  }
  // Sets the flag a run_until waits for, from another thread. Under the lock, so the loop
  // cannot see it, return and be destroyed while this thread still touches it.
  void finish(std::atomic<bool>& done) {
    std::lock_guard lock(mutex_);
    done = true;
    changed_.notify_all();
  }
  std::size_t queued() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }
  bool wait_for_queued(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return jobs_.size() >= count; });
  }
  void refuse_posts() {
    std::lock_guard lock(mutex_);
    gone_ = true;
  }
  std::size_t run_queued() {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
    return jobs.size();
  }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool gone_ = false;
};

TEST(RunOnUi, AWorkerGetsTheAnswerComputedOnTheUiThread) {
  TestLoop loop;
  TaskRuntime runtime(2);
  std::atomic<bool> ran_on_ui = false;
  std::promise<Result<int>> answer;
  auto answered = answer.get_future();
  std::atomic<bool> done = false;
  runtime.spawn([&] {
    answer.set_value(run_on_ui(loop, [&]() -> Result<int> {
      ran_on_ui = loop.is_current();
      return 42;
    }));
    loop.finish(done);
  });
  ASSERT_TRUE(loop.run_until([&] { return done.load(); }));
  Result<int> result = answered.get();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 42);
  EXPECT_TRUE(ran_on_ui);
}

TEST(RunOnUi, ErrorsAndStatusesComeBackToo) {
  TestLoop loop;
  std::promise<Status> answer;
  auto answered = answer.get_future();
  std::atomic<bool> done = false;
  std::thread worker([&] {
    answer.set_value(run_on_ui(loop, []() -> Status { return fail("window main is gone"); }));
    loop.finish(done);
  });
  ASSERT_TRUE(loop.run_until([&] { return done.load(); }));
  worker.join();
  Status status = answered.get();
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "window main is gone");
}

TEST(RunOnUi, OnTheUiThreadRunsDirectlyWithoutWaiting) {
  TestLoop loop;  // never run: posting and waiting here would never finish
  Result<int> answer = run_on_ui(loop, []() -> Result<int> { return 7; });
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, 7);
  EXPECT_EQ(loop.queued(), 0U);
}

TEST(RunOnUi, CloseFailsPendingWaitsAndTheirOperationsNeverRun) {
  TestLoop loop;
  std::atomic<bool> operation_ran = false;
  std::promise<Status> answer;
  auto answered = answer.get_future();
  std::thread worker([&] {
    answer.set_value(run_on_ui(loop, [&]() -> Status {
      operation_ran = true;
      return {};
    }));
  });
  ASSERT_TRUE(loop.wait_for_queued(1));
  loop.close();  // the loop is ending with the job still queued
  ASSERT_EQ(answered.wait_for(20s), std::future_status::ready);
  Status status = answered.get();
  worker.join();
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, kUiThreadGoneText);
  // Should the loop still get to the job, the abandoned operation must not run: the waiter's
  // locals are gone.
  EXPECT_EQ(loop.run_queued(), 1U);
  EXPECT_FALSE(operation_ran);
  // And after close every call fails at once.
  std::thread late([&] {
    Status late_status = run_on_ui(loop, []() -> Status { return {}; });
    EXPECT_FALSE(late_status);
  });
  late.join();
  EXPECT_EQ(loop.queued(), 0U);
}

TEST(RunOnUi, FailsAtOnceWhenTheLoopRefusesTheJob) {
  TestLoop loop;
  loop.refuse_posts();
  std::thread worker([&] {
    Result<int> answer = run_on_ui(loop, []() -> Result<int> { return 1; });
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, kUiThreadGoneText);
  });
  worker.join();
}

// An asynchronous call on the UI thread: the worker waits for its completion, which comes on a
// later turn of the loop, and not merely for the job that started it.
TEST(PostAndWaitForFinish, WaitsForTheCompletionNotTheStart) {
  TestLoop loop;
  auto answer = std::make_shared<std::atomic<int>>(0);
  std::promise<bool> waited;
  auto finished = waited.get_future();
  std::thread worker([&] {
    waited.set_value(loop.post_and_wait_for_finish([&loop, answer](std::function<void()> finish) {
      // The completion: posted again, as a platform's asynchronous answer would come.
      ASSERT_TRUE(loop.post([answer, finish] {
        *answer = 42;
        finish();
      }));
    }));
  });
  ASSERT_TRUE(loop.wait_for_queued(1));
  EXPECT_EQ(loop.run_queued(), 1U);  // the start only
  EXPECT_EQ(finished.wait_for(50ms), std::future_status::timeout) << "answered before finish";
  EXPECT_EQ(loop.run_queued(), 1U);  // the completion
  ASSERT_EQ(finished.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(finished.get());
  EXPECT_EQ(answer->load(), 42);
  worker.join();
}

TEST(PostAndWaitForFinish, CloseEndsTheWaitWhileTheAnswerIsOut) {
  TestLoop loop;
  std::function<void()> pending_finish;
  std::promise<bool> waited;
  auto finished = waited.get_future();
  std::thread worker([&] {
    waited.set_value(loop.post_and_wait_for_finish(
        [&pending_finish](std::function<void()> finish) { pending_finish = std::move(finish); }));
  });
  ASSERT_TRUE(loop.wait_for_queued(1));
  EXPECT_EQ(loop.run_queued(), 1U);
  ASSERT_TRUE(pending_finish);
  loop.close();  // the loop ends before the answer comes
  ASSERT_EQ(finished.wait_for(20s), std::future_status::ready);
  EXPECT_FALSE(finished.get());
  worker.join();
  pending_finish();  // a late completion finds nobody waiting, and does no harm
  std::thread late([&] {
    EXPECT_FALSE(loop.post_and_wait_for_finish([](std::function<void()> finish) { finish(); }));
  });
  late.join();
  EXPECT_EQ(loop.queued(), 0U);
}

TEST(TaskRuntime, RunsEveryTaskOffTheSpawningThread) {
  constexpr int kTasks = 50;
  // A mutex and a condition rather than std::latch: the library's atomic wait can miss a
  // wake-up where there is no futex (the Windows build), and the test would hang.
  std::mutex lock;
  std::condition_variable counted;
  int finished = 0;
  std::atomic<int> on_spawning_thread = 0;
  auto spawner = std::this_thread::get_id();
  TaskRuntime runtime(3);
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(runtime.spawn([&] {
      if (std::this_thread::get_id() == spawner) ++on_spawning_thread;
      std::lock_guard guard(lock);
      ++finished;
      counted.notify_all();
    }));
  }
  std::unique_lock waiting(lock);
  EXPECT_TRUE(counted.wait_for(waiting, 20s, [&] { return finished == kTasks; }));
  EXPECT_EQ(on_spawning_thread, 0);
}

TEST(TaskRuntime, AThrowingTaskDoesNotStopTheWorker) {
  TaskRuntime runtime(1);
  std::promise<void> second;
  runtime.spawn([] { throw std::runtime_error("boom"); });
  runtime.spawn([&] { second.set_value(); });
  EXPECT_EQ(second.get_future().wait_for(20s), std::future_status::ready);
}

TEST(TaskRuntime, ShutdownDropsQueuedTasksAndNeverWaitsForRunningOnes) {
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  auto started = std::make_shared<std::promise<void>>();
  auto queued_token = std::make_shared<int>(0);
  std::weak_ptr<int> queued_alive = queued_token;
  {
    TaskRuntime runtime(1);
    runtime.spawn([started, released] {
      started->set_value();
      released.wait();
    });
    ASSERT_EQ(started->get_future().wait_for(20s), std::future_status::ready);
    runtime.spawn([token = std::move(queued_token)] {});
    runtime.shutdown();
    EXPECT_TRUE(queued_alive.expired());  // the queued task was dropped, not kept to run
    EXPECT_FALSE(runtime.spawn([] {}));
  }  // the destructor returns while the first task is still blocked
  release->set_value();
}

}  // namespace
}  // namespace pravela::shell
