/*
 * Runs handed jobs one at a time, in order, on a single background thread that the first Add
 * starts. The mutex guards the queue and the busy and stop flags. Drain waits until the queue is
 * empty and no job is running. The loop exits only when the queue is empty, so destruction still
 * runs every queued job before joining.
 */
#include "app/run/ThreadReaper.h"

namespace lw::app {

ThreadReaper::~ThreadReaper() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void ThreadReaper::Add(std::function<void()> join) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(join));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
}

void ThreadReaper::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void ThreadReaper::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing is left
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    // The job runs unlocked, so Add and Drain are not blocked while it runs.
    job();
    // Destroys the callable and its captures before relocking.
    job = nullptr;
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace lw::app
