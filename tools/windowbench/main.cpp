// linkwright-window-bench: runs "Create ShortCut" with 30 workers over every machine of a
// generated 1,000-machine lab (time scale 0.2) in the real main window, and prints the longest
// gap between two turns of the user-interface thread's event loop: how long the window could not
// answer the user. Run it on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/default/tools/windowbench/linkwright-window-bench [MACHINES]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int machines = argc > 1 ? std::atoi(argv[1]) : 1000;
  constexpr int kWorkers = 30;
  QTemporaryDir scratch;
  const std::string root = scratch.path().toStdString();

  lw::labgen::LabSettings lab;
  lab.machines = machines;
  lab.timeScale = 0.2;
  std::printf("generating a lab of %d machines (time scale %.1f)...\n", machines, lab.timeScale);
  std::fflush(stdout);
  lw::labgen::GenerateLab(lab, root + "/lab");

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

  // A 0 ms timer fires once per turn of the event loop: the time between two firings is how
  // long one turn took.
  // Beside the wall time, the CPU time the user-interface thread itself spent in the turn: the
  // part of a gap that is the window's own work, not waiting for a core on a busy machine.
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 lastCpu = 0;
  std::vector<qint64> gaps;
  qint64 longestCpu = 0;
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const qint64 cpu = ThreadCpuNs();
    gaps.push_back(now - last);
    longestCpu = std::max(longestCpu, cpu - lastCpu);
    last = now;
    lastCpu = cpu;
  });
  clock.start();
  // Nobody answers the picker: the run takes the demo definition.
  window.SetShortCutChooser(
      std::make_shared<lw::app::ui::FirstDefinitionChooser>(window.definitions()));
  if (!window.runCommands().Execute(lw::app::kCreateShortcutKeyword)) {
    std::fprintf(stderr, "the run did not start\n");
    return 1;
  }
  const qint64 started = clock.nsecsElapsed();
  last = started;
  lastCpu = ThreadCpuNs();
  turn.start();
  while (window.runController().ProcessingActive())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  turn.stop();
  const double seconds = static_cast<double>(clock.nsecsElapsed() - started) / 1e9;
  window.runController().WaitForAbandonedWorkers();

  std::sort(gaps.begin(), gaps.end());
  const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
  const qint64 longest = gaps.empty() ? 0 : gaps.back();
  std::printf("run: %zu machines, %d workers, %.1f s, %zu detailed results, %zu failed\n",
              window.queue().RecordCount(), kWorkers, seconds, window.statusQueue().RecordCount(),
              window.failedComputers().RecordCount());
  std::printf(
      "event loop: %zu turns, median gap %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
      gaps.size(), gaps.empty() ? 0.0 : ms(gaps[gaps.size() / 2]),
      gaps.empty() ? 0.0 : ms(gaps[gaps.size() * 99 / 100]), ms(longest));
  std::printf("longest turn in CPU time of the user-interface thread: %.2f ms\n", ms(longestCpu));
  std::printf("%s: longest gap %s 50 ms\n", ms(longest) < 50 ? "PASS" : "FAIL",
              ms(longest) < 50 ? "under" : "not under");
  window.queue().EmptyTable();  // nothing to save at close
  window.machineData().EmptyTable();
  return ms(longest) < 50 ? 0 : 1;
}
