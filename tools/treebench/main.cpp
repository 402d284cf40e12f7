// linkwright-tree-bench: scans the whole network of a lab from the real main window's menu and
// prints the longest gap between two turns of the user-interface thread's event loop while the
// tree fills: how long the window could not answer the user. It also names the event handlers
// behind the long turns. Run it on the offscreen platform, on a generated lab (calls instant):
//   linkwright-labgen generate --machines 10000 --time-scale 0 LAB
//   QT_QPA_PLATFORM=offscreen nice -n 19 build/default/tools/treebench/linkwright-tree-bench LAB
//       [--options all|none|LIST] [--expand-all]
// The scan only reads the lab, so it runs on the folder as it is.
#include <CLI/CLI.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/ScanCommand.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramStart.h"
#include "app/ui/TreePane.h"
#include "discovery/filters/DetailOptions.h"
#include "discovery/tree/TreeCommands.h"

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
  std::string what;
};

/// Times every outermost event and keeps those that took 4 ms or more.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool recording = false;
  std::vector<Handled> slow;

  bool notify(QObject* receiver, QEvent* event) override {
    if (!recording || depth_ > 0) return QApplication::notify(receiver, event);
    const qint64 start = WallNs();
    const qint64 cpu = ThreadCpuNs();
    const int type = event->type();
    ++depth_;
    const bool result = QApplication::notify(receiver, event);
    --depth_;
    const qint64 wall = WallNs() - start;
    if (wall >= 4'000'000) {
      const std::string what = type == QEvent::DeferredDelete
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

struct Gap {
  qint64 start = 0;
  qint64 wall = 0;
  qint64 cpu = 0;
};

}  // namespace

int main(int argc, char** argv) {
  TimedApplication application(argc, argv);
  std::string labFolder;
  std::string options = "all";
  bool expandAll = false;
  CLI::App cli{"Times the window's event loop while a whole-network scan fills the tree.",
               "linkwright-tree-bench"};
  cli.add_option("LAB", labFolder, "The lab's folder (only read)")->required();
  cli.add_option("--options", options, "Details the scan collects: all, none or a list")
      ->capture_default_str();
  cli.add_flag("--expand-all", expandAll, "Expand All as soon as the first machines show");
  CLI11_PARSE(cli, argc, argv);

  QTemporaryDir scratch;
  const std::string root = scratch.path().toStdString();
  lw::app::ui::StartOptions start;
  start.labFolder = labFolder;
  start.programFolder = root + "/program";
  start.configFolder = root + "/config";
  std::filesystem::create_directories(start.programFolder);
  const lw::app::ui::ProgramContext context = lw::app::ui::StartProgram(start, {"linkwright"});
  lw::app::ui::MainWindow window(context);
  window.resize(1000, 680);
  window.show();
  while (!window.afterShowDone())
    QApplication::processEvents(QEventLoop::AllEvents, 20);

  lw::app::ui::TreePane& pane = *window.treePane();
  pane.detailOptions() =
      lw::discovery::DetailOptions::FromMask(lw::app::cli::ParseDetailOptionList(options));

  // A deque: a vector's regrowth would copy every gap so far inside one turn and show as the
  // longest gap of the run.
  std::deque<Gap> gaps;
  qint64 last = 0;
  qint64 lastCpu = 0;
  QTimer turn;  // fires once per turn of the event loop
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const qint64 now = WallNs();
    const qint64 cpu = ThreadCpuNs();
    gaps.push_back({last, now - last, cpu - lastCpu});
    last = now;
    lastCpu = cpu;
    if (expandAll && !pane.tree().Roots().empty()) {
      expandAll = false;
      pane.view()->ExpandAll();
    }
  });
  std::printf("scanning the whole network of %s (options: %s%s)...\n", labFolder.c_str(),
              options.c_str(), expandAll ? ", Expand All" : "");
  std::fflush(stdout);
  const qint64 started = WallNs();
  last = started;
  lastCpu = ThreadCpuNs();
  application.recording = true;
  turn.start();
  pane.actions().action(lw::discovery::TreeCommand::RefreshAll)->trigger();
  if (!pane.IsThreadRunning()) {
    std::fprintf(stderr, "the scan did not start\n");
    return 1;
  }
  while (window.loaderRunning())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = static_cast<double>(WallNs() - started) / 1e9;
  QElapsedTimer after;  // the first paints after the end count too
  after.start();
  while (after.elapsed() < 1000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  turn.stop();
  application.recording = false;

  std::printf("scan: %zu machines in the table, %zu tree nodes, %.1f s, %d model resets\n",
              window.machines().Count(), pane.tree().NodeCount(), seconds,
              pane.model()->resetCount());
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
  std::vector<Handled> slow = application.slow;
  std::sort(slow.begin(), slow.end(),
            [](const Handled& a, const Handled& b) { return a.cpu > b.cpu; });
  std::printf("slowest handlers (CPU / wall ms):\n");
  for (std::size_t i = 0; i < std::min<std::size_t>(slow.size(), 8); ++i)
    std::printf("  %6.2f / %6.2f  %s\n", Ms(slow[i].cpu), Ms(slow[i].wall), slow[i].what.c_str());
  std::printf("%s: longest gap %s 50 ms\n", Ms(longest) < 50 ? "PASS" : "FAIL",
              Ms(longest) < 50 ? "under" : "not under");
  window.machineData().EmptyTable();  // nothing to save at close
  return Ms(longest) < 50 ? 0 : 1;
}
