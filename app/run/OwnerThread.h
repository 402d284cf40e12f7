#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace lw::app {

/// The thread that owns the run's tables and views (the user-interface thread, or the headless
/// runner's main loop). Workers hand it their reports as tasks; it runs them one at a time, in
/// the order they were posted, so each report lands whole.
class OwnerThread {
 public:
  virtual ~OwnerThread() = default;
  /// Queues `task` to run on the owner thread. Callable from any thread.
  virtual void Post(std::function<void()> task) = 0;
};

/// An owner thread made of a plain task queue, drained by whoever calls RunOne/RunUntil (the
/// headless runner's main thread, tests).
class TaskQueue : public OwnerThread {
 public:
  void Post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  /// Waits for the next task and runs it.
  void RunOne() {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }

  /// Runs tasks until `done` holds; `done` is checked before each wait.
  void RunUntil(const std::function<bool()>& done) {
    while (!done())
      RunOne();
  }

  /// Runs the tasks already queued without waiting.
  void RunPending() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace lw::app
