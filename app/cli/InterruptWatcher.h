#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lw::app::cli {

/// Turns Ctrl-C into calls of `onInterrupt(count)` on a thread of its own (1 for the first
/// interrupt, 2 for the second, ...). A request to end the program (SIGTERM, SIGHUP) counts as
/// a second Ctrl-C: the count goes straight to 2. The signal handlers only count; the watcher
/// thread does the rest, so nothing unsafe runs inside a handler. While it exists it owns these
/// signals; the previous handlers come back when it goes.
class InterruptWatcher {
 public:
  explicit InterruptWatcher(std::function<void(int count)> onInterrupt);
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  /// What the signal handler does; tests call it to stand for Ctrl-C.
  static void Interrupt();
  /// What the handler of a termination signal does.
  static void Terminate();

 private:
  void Watch();

  std::function<void(int)> onInterrupt_;
  std::vector<std::pair<int, void (*)(int)>> previousHandlers_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lw::app::cli
