#pragma once

#include <QObject>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "app/run/OwnerThread.h"

namespace lw::widgets {

/// The user-interface thread as the owner of the run's and the tools' tables. Posted tasks wait
/// in a queue of our own and run on the thread this object lives on, whole and in the order they
/// were posted. A queue that was idle gets one queued call to wake its owner, so a flood of
/// reports costs one event per batch, and the hand-over goes through our own lock, where a race
/// detector sees it. A long batch gives the event loop a turn every kTurnBudget, so the window
/// repaints and answers input while reports pour in. The views over the tables gather the changes
/// and repaint once per batch (TableModel). Tasks still queued when the object goes away are
/// dropped.
class QtOwnerThread : public QObject, public app::OwnerThread {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kTurnBudget{8};

  explicit QtOwnerThread(QObject* parent = nullptr) : QObject(parent) {}
  void Post(std::function<void()> task) override;
  /// How many times the owner was woken, for tests.
  int wakeUps() const;

 private slots:
  void RunPosted();

 private:
  /// Queues the wake-up call; the lock is held.
  void WakeLocked();

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool wakeQueued_ = false;  // a wake-up is queued, or RunPosted is on its way through the queue
  int wakeUps_ = 0;
};

}  // namespace lw::widgets
