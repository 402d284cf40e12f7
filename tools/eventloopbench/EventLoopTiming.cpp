#include "tools/eventloopbench/EventLoopTiming.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace lw::tools {
namespace {

qint64 ClockNs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

qint64 ThreadCpuNs() {
  return ClockNs(CLOCK_THREAD_CPUTIME_ID);
}

qint64 WallNs() {
  return ClockNs(CLOCK_MONOTONIC);
}

double Ms(qint64 ns) {
  return static_cast<double>(ns) / 1e6;
}

TimedApplication::TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  turn_.setInterval(0);
  QObject::connect(&turn_, &QTimer::timeout, [this] { NoteTurn(); });
}

void TimedApplication::Start(std::function<void()> eachTurn) {
  eachTurn_ = std::move(eachTurn);
  started_ = WallNs();
  last_ = started_;
  lastCpu_ = ThreadCpuNs();
  recording_ = true;
  turn_.start();
}

void TimedApplication::Stop() {
  turn_.stop();
  recording_ = false;
}

void TimedApplication::NoteTurn() {
  const qint64 now = WallNs();
  const qint64 cpu = ThreadCpuNs();
  gaps_.push_back({last_, now - last_, cpu - lastCpu_, events_, eventsWall_});
  events_ = 0;
  eventsWall_ = 0;
  last_ = now;
  lastCpu_ = cpu;
  if (eachTurn_) eachTurn_();
}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
  if (!recording_ || depth_ > 0) return QApplication::notify(receiver, event);
  const qint64 start = WallNs();
  const qint64 cpu = ThreadCpuNs();
  const int type = event->type();
  ++depth_;
  const bool result = QApplication::notify(receiver, event);
  --depth_;
  const qint64 wall = WallNs() - start;
  ++events_;
  eventsWall_ += wall;
  if (wall >= kKeepNs) {
    // The receiver may be gone after its event (a deferred delete); name it only if not.
    const std::string what = type == QEvent::DeferredDelete
                                 ? std::string("(deleted object)")
                                 : std::string(receiver->metaObject()->className()) + " '" +
                                       receiver->objectName().toStdString() + "'";
    slow_.push_back({start, wall, ThreadCpuNs() - cpu, what + " event " + std::to_string(type)});
  }
  return result;
}

void TimedApplication::PrintLongGaps() const {
  for (const TurnGap& gap : gaps_) {
    if (gap.wall <= 16'000'000) continue;
    std::printf("gap of %.2f ms (CPU %.2f ms) at %.3f s, %d events taking %.2f ms:\n", Ms(gap.wall),
                Ms(gap.cpu), static_cast<double>(gap.start - started_) / 1e9, gap.events,
                Ms(gap.eventsWall));
    for (const HandledEvent& handled : slow_) {
      if (handled.start >= gap.start && handled.start < gap.start + gap.wall)
        std::printf("    %6.2f / %6.2f  %s\n", Ms(handled.cpu), Ms(handled.wall),
                    handled.what.c_str());
    }
  }
}

bool TimedApplication::PrintReport(bool eachLongGap) const {
  std::vector<qint64> walls;
  qint64 longestCpu = 0;
  for (const TurnGap& gap : gaps_) {
    walls.push_back(gap.wall);
    longestCpu = std::max(longestCpu, gap.cpu);
  }
  std::sort(walls.begin(), walls.end());
  const auto over = [&](qint64 ms, bool cpu) {
    return std::count_if(gaps_.begin(), gaps_.end(), [&](const TurnGap& gap) {
      return (cpu ? gap.cpu : gap.wall) > ms * 1'000'000;
    });
  };
  const qint64 longest = walls.empty() ? 0 : walls.back();
  std::printf(
      "event loop: %zu turns, median gap %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
      walls.size(), walls.empty() ? 0.0 : Ms(walls[walls.size() / 2]),
      walls.empty() ? 0.0 : Ms(walls[walls.size() * 99 / 100]), Ms(longest));
  std::printf("gaps over 16 ms: %td, over 50 ms: %td (in CPU time: %td and %td)\n", over(16, false),
              over(50, false), over(16, true), over(50, true));
  std::printf("longest turn in CPU time of the user-interface thread: %.2f ms\n", Ms(longestCpu));
  std::vector<HandledEvent> slow = slow_;
  std::sort(slow.begin(), slow.end(),
            [](const HandledEvent& a, const HandledEvent& b) { return a.cpu > b.cpu; });
  std::printf("slowest handlers (CPU / wall ms):\n");
  for (std::size_t i = 0; i < std::min<std::size_t>(slow.size(), 8); ++i)
    std::printf("  %6.2f / %6.2f  %s\n", Ms(slow[i].cpu), Ms(slow[i].wall), slow[i].what.c_str());
  if (eachLongGap) PrintLongGaps();
  const bool passed = Ms(longest) < 50;
  std::printf("%s: longest gap %s 50 ms\n", passed ? "PASS" : "FAIL",
              passed ? "under" : "not under");
  return passed;
}

}  // namespace lw::tools
