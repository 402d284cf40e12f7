/*
 * Installs signal handlers that only bump one shared atomic count: Ctrl-C adds one, and a
 * termination signal raises the count to at least 2. A watcher thread polls that count every 50
 * ms. It calls the callback once for each step it has not yet reported, so the callback runs on
 * the watcher thread and never inside a handler. The destructor stops and joins the thread before
 * giving each signal back its earlier handler.
 */
#include "app/cli/InterruptWatcher.h"

#include <atomic>
#include <chrono>
#include <csignal>

#include "platform/HostFacilities.h"

namespace lw::app::cli {
namespace {

// One count for the whole process, shared by every watcher; each constructor resets it to 0.
std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free count");

void CountInterrupt(int) {
  interrupts.fetch_add(1);
}

void CountTermination(int) {
  InterruptWatcher::Terminate();
}

constexpr auto kPollInterval = std::chrono::milliseconds(50);

}  // namespace

InterruptWatcher::InterruptWatcher(std::function<void(int)> onInterrupt)
    : onInterrupt_(std::move(onInterrupt)) {
  // Reset before the handlers go in, so a count left by an earlier watcher is not reported again
  // from a fresh `seen` of 0.
  interrupts.store(0);
  previousHandlers_.emplace_back(SIGINT, std::signal(SIGINT, CountInterrupt));
  for (const int number : platform::TerminationSignals())
    previousHandlers_.emplace_back(number, std::signal(number, CountTermination));
  thread_ = std::thread([this] { Watch(); });
}

InterruptWatcher::~InterruptWatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
  // The thread is joined before this runs. A signal whose install returned SIG_ERR gets SIG_DFL
  // back instead.
  for (const auto& [number, previous] : previousHandlers_)
    std::signal(number, previous == SIG_ERR ? SIG_DFL : previous);
}

void InterruptWatcher::Interrupt() {
  interrupts.fetch_add(1);
}

void InterruptWatcher::Terminate() {
  // Lock-free, so safe in a handler: at least two interrupts, whatever came before.
  int seen = interrupts.load();
  // Example: a count of 0 becomes 2, and the next poll calls onInterrupt(1) and then
  // onInterrupt(2); a count of 3 is left as it is.
  while (seen < 2 && !interrupts.compare_exchange_weak(seen, 2)) {
  }
}

void InterruptWatcher::Watch() {
  int seen = 0;
  std::unique_lock lock(mutex_);
  // wait_for returns true only once stopping_ is set; each 50 ms timeout returns false and falls
  // through to report new counts.
  while (!stop_.wait_for(lock, kPollInterval, [this] { return stopping_; })) {
    const int count = interrupts.load();
    while (seen < count)
      onInterrupt_(++seen);
  }
}

}  // namespace lw::app::cli
