#pragma once

#include <QApplication>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace lw::tools {

/// CPU time the calling thread has spent, in nanoseconds.
qint64 ThreadCpuNs();
/// The monotonic clock, in nanoseconds.
qint64 WallNs();
double Ms(qint64 ns);

/// One event handled by the outermost call of the event loop.
struct HandledEvent {
  qint64 start = 0;
  qint64 wall = 0;
  qint64 cpu = 0;
  std::string what;  // receiver class, its name, event type
};

/// One turn of the event loop: the time between two firings of a 0 ms timer. Beside the wall
/// time, the CPU time the user-interface thread itself spent in the turn: the part of a gap that
/// is the window's own work, not waiting for a core on a busy machine.
struct TurnGap {
  qint64 start = 0;
  qint64 wall = 0;
  qint64 cpu = 0;
  int events = 0;  // outermost events handled in the turn
  qint64 eventsWall = 0;
};

/// The application of an event-loop benchmark. Between Start and Stop it times every event the
/// event loop hands out (the outermost ones: a paint inside an update request counts as part of
/// that request), keeps those that took kKeepNs or more, and notes every turn of the loop.
class TimedApplication : public QApplication {
 public:
  static constexpr qint64 kKeepNs = 4'000'000;

  TimedApplication(int& argc, char** argv);

  /// Starts timing; `eachTurn` runs once per turn, after the turn is noted.
  void Start(std::function<void()> eachTurn = {});
  void Stop();
  /// When Start was called, on WallNs's clock.
  qint64 started() const { return started_; }

  /// Prints the median, 99th percentile and longest gap, the counts over 16 and 50 ms, the
  /// slowest handlers, with `eachLongGap` every gap over 16 ms with the slow handlers inside it,
  /// and the verdict. Returns whether the longest gap stayed under 50 ms.
  bool PrintReport(bool eachLongGap) const;

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void NoteTurn();
  /// Every gap over 16 ms, with the slow handlers that ran in it.
  void PrintLongGaps() const;

  bool recording_ = false;
  int depth_ = 0;
  std::vector<HandledEvent> slow_;
  // Every outermost event since the last turn: how many, and their wall time together. A long
  // turn made of many short events names no handler, but shows here.
  int events_ = 0;
  qint64 eventsWall_ = 0;
  qint64 started_ = 0;
  qint64 last_ = 0;
  qint64 lastCpu_ = 0;
  // A deque: a vector's regrowth would copy every gap so far inside one turn and show as the
  // longest gap of the run.
  std::deque<TurnGap> gaps_;
  std::function<void()> eachTurn_;
  QTimer turn_;
};

}  // namespace lw::tools
