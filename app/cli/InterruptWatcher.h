#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lw::app::cli {

/// Turns Ctrl-C into calls of `onInterrupt(count)` on a thread of its own (1 for the first
/// interrupt, 2 for the second, ...). The signal handler only counts; the watcher thread does
/// the rest, so nothing unsafe runs inside the handler. While it exists it owns SIGINT; the
/// previous handler comes back when it goes.
class InterruptWatcher {
 public:
  explicit InterruptWatcher(std::function<void(int count)> onInterrupt);
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  /// What the signal handler does; tests call it to stand for Ctrl-C.
  static void Interrupt();

 private:
  void Watch();

  std::function<void(int)> onInterrupt_;
  void (*previousHandler_)(int) = nullptr;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lw::app::cli
