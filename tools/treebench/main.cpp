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
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli/ScanCommand.h"
#include "discovery/filters/DetailOptions.h"
#include "discovery/tree/TreeCommands.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgramStart.h"
#include "gui/window/TreePane.h"
#include "tools/eventloopbench/EventLoopTiming.h"

int main(int argc, char** argv) {
  lw::tools::TimedApplication application(argc, argv);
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

  std::printf("scanning the whole network of %s (options: %s%s)...\n", labFolder.c_str(),
              options.c_str(), expandAll ? ", Expand All" : "");
  std::fflush(stdout);
  application.Start([&] {
    if (expandAll && !pane.tree().Roots().empty()) {
      expandAll = false;
      pane.view()->ExpandAll();
    }
  });
  pane.actions().action(lw::discovery::TreeCommand::RefreshAll)->trigger();
  if (!pane.IsThreadRunning()) {
    std::fprintf(stderr, "the scan did not start\n");
    return 1;
  }
  while (window.loaderRunning())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = static_cast<double>(lw::tools::WallNs() - application.started()) / 1e9;
  QElapsedTimer after;  // the first paints after the end count too
  after.start();
  while (after.elapsed() < 1000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  application.Stop();

  std::printf("scan: %zu machines in the table, %zu tree nodes, %.1f s, %d model resets\n",
              window.machines().Count(), pane.tree().NodeCount(), seconds,
              pane.model()->resetCount());
  const bool passed = application.PrintReport(false);
  window.machineData().EmptyTable();  // nothing to save at close
  return passed ? 0 : 1;
}
