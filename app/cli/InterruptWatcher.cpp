#include "app/cli/InterruptWatcher.h"

#include <atomic>
#include <chrono>
#include <csignal>

namespace lw::app::cli {
namespace {

std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free count");

void CountInterrupt(int) {
  interrupts.fetch_add(1);
}

constexpr auto kPollInterval = std::chrono::milliseconds(50);

}  // namespace

InterruptWatcher::InterruptWatcher(std::function<void(int)> onInterrupt)
    : onInterrupt_(std::move(onInterrupt)) {
  interrupts.store(0);
  previousHandler_ = std::signal(SIGINT, CountInterrupt);
  thread_ = std::thread([this] { Watch(); });
}

InterruptWatcher::~InterruptWatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
  std::signal(SIGINT, previousHandler_ == SIG_ERR ? SIG_DFL : previousHandler_);
}

void InterruptWatcher::Interrupt() {
  interrupts.fetch_add(1);
}

void InterruptWatcher::Watch() {
  int seen = 0;
  std::unique_lock lock(mutex_);
  while (!stop_.wait_for(lock, kPollInterval, [this] { return stopping_; })) {
    const int count = interrupts.load();
    while (seen < count)
      onInterrupt_(++seen);
  }
}

}  // namespace lw::app::cli
