// linkwright-window-bench: runs "Create ShortCut" with 30 workers over every machine of a
// generated 1,000-machine lab (time scale 0.2) in the real main window, and prints the longest
// gap between two turns of the user-interface thread's event loop: how long the window could not
// answer the user. It also names the event handlers behind the long turns. Run it on the
// offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/default/tools/windowbench/linkwright-window-bench [MACHINES]
//       [LAB_CACHE]
// LAB_CACHE: a folder that keeps the generated lab between runs (each run works on a copy).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/results/RunTables.h"
#include "app/run/RunController.h"
#include "app/settings/ProgramSettings.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramStart.h"
#include "app/ui/QueuePage.h"
#include "app/ui/run/RunCommands.h"
#include "definitions/DemoDefinition.h"
#include "platform/lab/Lab.h"
#include "tools/labgen/LabGenerator.h"

namespace {

qint64 ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 WallNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double Ms(qint64 ns) {
  return static_cast<double>(ns) / 1e6;
}

/// One event handled by the outermost call of the event loop.
struct Handled {
  qint64 start = 0;
  qint64 wall = 0;
  qint64 cpu = 0;
  std::string what;  // receiver class, its name, event type
};

/// Times every event the event loop hands out (the outermost ones: a paint inside an update
/// request counts as part of that request), and keeps those that took long.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  static constexpr qint64 kKeepNs = 4'000'000;

  bool recording = false;
  std::vector<Handled> slow;
  /// Every outermost event since the last mark: how many, and their wall time together. A long
  /// turn made of many short events names no handler, but shows here.
  int events = 0;
  qint64 eventsWall = 0;

  bool notify(QObject* receiver, QEvent* event) override {
    if (!recording || depth_ > 0) return QApplication::notify(receiver, event);
    const qint64 start = WallNs();
    const qint64 cpu = ThreadCpuNs();
    const int type = event->type();
    ++depth_;
    const bool result = QApplication::notify(receiver, event);
    --depth_;
    const qint64 wall = WallNs() - start;
    ++events;
    eventsWall += wall;
    if (wall >= kKeepNs) {
      // The receiver may be gone after its event (a deferred delete); name it only if not.
      std::string what = type == QEvent::DeferredDelete
                             ? std::string("(deleted object)")
                             : std::string(receiver->metaObject()->className()) + " '" +
                                   receiver->objectName().toStdString() + "'";
      slow.push_back({start, wall, ThreadCpuNs() - cpu, what + " event " + std::to_string(type)});
    }
    return result;
  }

 private:
  int depth_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  TimedApplication application(argc, argv);
  const int machines = argc > 1 ? std::atoi(argv[1]) : 1000;
  constexpr int kWorkers = 30;
  QTemporaryDir scratch;
  const std::string root = scratch.path().toStdString();

  lw::labgen::LabSettings lab;
  lab.machines = machines;
  lab.timeScale = 0.2;
  const std::filesystem::path cache =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::path(root) / "gen";
  if (!std::filesystem::exists(cache / "lab.json")) {
    std::printf("generating a lab of %d machines (time scale %.1f)...\n", machines, lab.timeScale);
    std::fflush(stdout);
    std::filesystem::remove_all(cache);
    lw::labgen::GenerateLab(lab, cache);
  }
  std::filesystem::copy(cache, root + "/lab", std::filesystem::copy_options::recursive);

  lw::app::ui::StartOptions options;
  options.labFolder = root + "/lab";
  options.programFolder = root + "/program";
  options.configFolder = root + "/config";
  std::filesystem::create_directories(options.programFolder);
  const lw::app::ui::ProgramContext context =
      lw::app::ui::StartProgram(options, {"linkwright-window-bench"});
  lw::platform::SetDefaultPlatform(context.platform);
  lw::app::ProgramSettings settings;
  settings.multiThreads = kWorkers;
  settings.liveResults = false;
  lw::app::WriteProgramSettings(*context.platform->preferences, settings);

  lw::app::ui::MainWindow window(context);
  window.resize(1000, 680);
  window.show();
  while (!window.afterShowDone())
    QApplication::processEvents(QEventLoop::AllEvents, 20);

  // The demo definition, as the editor would have stored it.
  lw::tables::Table& normal = window.definitions().TableOf(lw::definitions::DefinitionKind::Normal);
  const std::unique_ptr<lw::tables::Table> demo = lw::definitions::DemoNormalDefinitionRecord();
  normal.Append();
  for (std::size_t field = 0; field < demo->FieldCount(); ++field)
    normal.FieldAt(field).SetValue(demo->ValueAt(0, field));
  for (const auto& machine : context.platform->lab->config().machines)
    lw::app::AppendQueueRow(window.queue(), "Microsoft Windows Network", machine.domain,
                            machine.name);
  window.queuePage()->model()->Refresh();
  QApplication::processEvents();

  // A 0 ms timer fires once per turn of the event loop: the time between two firings is how
  // long one turn took.
  // Beside the wall time, the CPU time the user-interface thread itself spent in the turn: the
  // part of a gap that is the window's own work, not waiting for a core on a busy machine.
  struct Gap {
    qint64 start = 0;
    qint64 wall = 0;
    qint64 cpu = 0;
    int events = 0;
    qint64 eventsWall = 0;
  };
  qint64 last = 0;
  qint64 lastCpu = 0;
  // A deque: a vector's regrowth would copy every gap so far inside one turn and show as the
  // longest gap of the run.
  std::deque<Gap> gaps;
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const qint64 now = WallNs();
    const qint64 cpu = ThreadCpuNs();
    gaps.push_back({last, now - last, cpu - lastCpu, application.events, application.eventsWall});
    application.events = 0;
    application.eventsWall = 0;
    last = now;
    lastCpu = cpu;
  });
  // Nobody answers the picker: the run takes the demo definition.
  window.SetShortCutChooser(
      std::make_shared<lw::app::ui::FirstDefinitionChooser>(window.definitions()));
  std::printf("running \"Create ShortCut\" on %zu machines...\n", window.queue().RecordCount());
  std::fflush(stdout);
  const qint64 started = WallNs();
  last = started;
  lastCpu = ThreadCpuNs();
  application.recording = true;
  turn.start();
  if (!window.runCommands().Execute(lw::app::kCreateShortcutKeyword)) {
    std::fprintf(stderr, "the run did not start\n");
    return 1;
  }
  while (window.runController().ProcessingActive())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = static_cast<double>(WallNs() - started) / 1e9;
  // The window shows the results after the run: that first paint counts too.
  QElapsedTimer after;
  after.start();
  while (after.elapsed() < 1000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  turn.stop();
  application.recording = false;
  window.runController().WaitForAbandonedWorkers();

  std::printf("run: %zu machines, %d workers, %.1f s, %zu detailed results, %zu failed\n",
              window.queue().RecordCount(), kWorkers, seconds, window.statusQueue().RecordCount(),
              window.failedComputers().RecordCount());
  std::vector<qint64> walls;
  qint64 longestCpu = 0;
  for (const Gap& gap : gaps) {
    walls.push_back(gap.wall);
    longestCpu = std::max(longestCpu, gap.cpu);
  }
  std::sort(walls.begin(), walls.end());
  const auto over = [&](qint64 ms, bool cpu) {
    return std::count_if(gaps.begin(), gaps.end(), [&](const Gap& gap) {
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
  // The slowest handlers, and what ran in each gap over 16 ms.
  std::vector<Handled> slow = application.slow;
  std::sort(slow.begin(), slow.end(),
            [](const Handled& a, const Handled& b) { return a.cpu > b.cpu; });
  std::printf("slowest handlers (CPU / wall ms):\n");
  for (std::size_t i = 0; i < std::min<std::size_t>(slow.size(), 8); ++i)
    std::printf("  %6.2f / %6.2f  %s\n", Ms(slow[i].cpu), Ms(slow[i].wall), slow[i].what.c_str());
  for (const Gap& gap : gaps) {
    if (gap.wall <= 16'000'000) continue;
    std::printf("gap of %.2f ms (CPU %.2f ms) at %.3f s, %d events taking %.2f ms:\n", Ms(gap.wall),
                Ms(gap.cpu), static_cast<double>(gap.start - started) / 1e9, gap.events,
                Ms(gap.eventsWall));
    for (const Handled& handled : application.slow) {
      if (handled.start >= gap.start && handled.start < gap.start + gap.wall)
        std::printf("    %6.2f / %6.2f  %s\n", Ms(handled.cpu), Ms(handled.wall),
                    handled.what.c_str());
    }
  }
  std::printf("%s: longest gap %s 50 ms\n", Ms(longest) < 50 ? "PASS" : "FAIL",
              Ms(longest) < 50 ? "under" : "not under");
  window.queue().EmptyTable();  // nothing to save at close
  window.machineData().EmptyTable();
  return Ms(longest) < 50 ? 0 : 1;
}
