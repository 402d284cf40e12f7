#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lw::app {

/// Waits for threads that have said their last word, off the owner thread: a worker posts its
/// done before its thread has quite ended, and the owner thread must not wait for a thread the
/// scheduler has not run yet. Each handed job (a join, then freeing the worker) runs on the
/// reaper's own thread, in order. Destroying the reaper runs every job handed to it first.
class ThreadReaper {
 public:
  ThreadReaper() = default;
  ~ThreadReaper();
  ThreadReaper(const ThreadReaper&) = delete;
  ThreadReaper& operator=(const ThreadReaper&) = delete;

  void Add(std::function<void()> join);
  /// Blocks until every job handed so far has run.
  void Drain();

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace lw::app
