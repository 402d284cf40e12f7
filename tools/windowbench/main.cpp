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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/results/RunTables.h"
#include "app/run/RunController.h"
#include "app/settings/ProgramSettings.h"
#include "definitions/DemoDefinition.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgramStart.h"
#include "gui/window/QueuePage.h"
#include "gui/window/run/RunCommands.h"
#include "platform/lab/Lab.h"
#include "platform/lab/generator/LabGenerator.h"
#include "tools/eventloopbench/EventLoopTiming.h"

int main(int argc, char** argv) {
  lw::tools::TimedApplication application(argc, argv);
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

  // Nobody answers the picker: the run takes the demo definition.
  window.SetShortCutChooser(
      std::make_shared<lw::app::ui::FirstDefinitionChooser>(window.definitions()));
  std::printf("running \"Create ShortCut\" on %zu machines...\n", window.queue().RecordCount());
  std::fflush(stdout);
  application.Start();
  if (!window.runCommands().Execute(lw::app::kCreateShortcutKeyword)) {
    std::fprintf(stderr, "the run did not start\n");
    return 1;
  }
  while (window.runController().ProcessingActive())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = static_cast<double>(lw::tools::WallNs() - application.started()) / 1e9;
  // The window shows the results after the run: that first paint counts too.
  QElapsedTimer after;
  after.start();
  while (after.elapsed() < 1000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  application.Stop();
  window.runController().WaitForAbandonedWorkers();

  std::printf("run: %zu machines, %d workers, %.1f s, %zu detailed results, %zu failed\n",
              window.queue().RecordCount(), kWorkers, seconds, window.statusQueue().RecordCount(),
              window.failedComputers().RecordCount());
  const bool passed = application.PrintReport(true);
  window.queue().EmptyTable();  // nothing to save at close
  window.machineData().EmptyTable();
  return passed ? 0 : 1;
}
