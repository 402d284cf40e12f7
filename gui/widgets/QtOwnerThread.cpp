#include "gui/widgets/QtOwnerThread.h"

namespace lw::widgets {

void QtOwnerThread::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (!wakeQueued_) WakeLocked();
}

void QtOwnerThread::WakeLocked() {
  // Queued under the lock, and the owner takes the lock before it runs a task: whatever the
  // poster did before is visibly done by then. Called by name, so the queued call is all Qt's
  // own and nothing of ours crosses threads outside the lock.
  wakeQueued_ = true;
  ++wakeUps_;
  QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
}

int QtOwnerThread::wakeUps() const {
  std::lock_guard lock(mutex_);
  return wakeUps_;
}

void QtOwnerThread::RunPosted() {
  const auto until = std::chrono::steady_clock::now() + kTurnBudget;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        wakeQueued_ = false;
        return;
      }
      if (std::chrono::steady_clock::now() >= until) {
        WakeLocked();  // the rest after the loop's next turn
        return;
      }
      // One at a time, so the queue keeps its order whatever a task does.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace lw::widgets
