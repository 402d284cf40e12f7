#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/cli/RunCli.h"
#include "app/results/RunTables.h"
#include "discovery/machines/MachineTable.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgramStart.h"
#include "gui/window/QueuePage.h"
#include "gui/window/TreePane.h"
#include "tables/Table.h"
#include "tests/support/TestSupport.h"
#include "tests/ui_support/DialogSeams.h"

namespace lw::app::ui::test {

/// Selects the tree's nodes that `wanted` takes, in display order (the selection rule applies).
template <typename Wanted>
void SelectTreeNodes(MainWindow& window, Wanted wanted) {
  TreePane* pane = window.treePane();
  std::vector<discovery::NodeId> nodes;
  for (const discovery::NodeId node : pane->tree().InDisplayOrder())
    if (wanted(pane->tree().Node(node))) nodes.push_back(node);
  pane->view()->Select(nodes);
  QApplication::processEvents();  // the commands follow the selection
}

/// Drags the tree's selection onto the queue grid; true when the grid took the drop.
inline bool DropTreeSelection(MainWindow& window) {
  std::unique_ptr<QMimeData> mime(window.treePane()->model()->mimeData({}));
  QWidget* target = window.queuePage()->grid()->viewport();
  const QPoint centre = target->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(centre), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

/// A main window on a private copy of the fixture lab, with its own program and configuration
/// folders, and every dialog answered through the seams.
class WindowFixture {
 public:
  WindowFixture() : seams(lw::test::DialogSeams::Install()) {
    lab = lw::test::CopyFixture("lab-basic", temp.path());
    std::filesystem::create_directories(programFolder());
  }
  ~WindowFixture() {
    window.reset();
    adminlib::SetMessageDialogs(nullptr);
    widgets::SetFileDialogs(nullptr);
    widgets::SetInputBoxes(nullptr);
  }

  std::filesystem::path programFolder() const { return temp.path() / "program"; }
  std::filesystem::path configFolder() const { return temp.path() / "config"; }
  std::filesystem::path machineFile() const { return programFolder() / "Machines.nml"; }
  ProgramContext Context() const {
    StartOptions options;
    options.labFolder = lab.string();
    options.programFolder = programFolder().string();
    options.configFolder = configFolder().string();
    return StartProgram(options, {"linkwright"});
  }

  /// Builds and shows the window and waits for its after-show steps.
  MainWindow& Open() { return Open(Context()); }
  MainWindow& Open(ProgramContext context) {
    if (updater) context.updater = updater;
    window = std::make_unique<MainWindow>(std::move(context));
    window->show();
    for (int i = 0; i < 200 && !window->afterShowDone(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    return *window;
  }

  /// Runs linkwright-cli on the same lab and folders; the exit code and everything it printed.
  std::pair<int, std::string> Cli(std::vector<std::string> args) const {
    std::vector<std::string> all = {
        "linkwright-cli",         "--lab",        lab.string(),           "--program-dir",
        programFolder().string(), "--config-dir", configFolder().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::RunCli(all, out, err);
    return std::make_pair(code, out.str() + err.str());
  }

  /// Writes a machine file with the given (domain, machine, DataContentFlag) rows.
  static void WriteMachineFile(const std::filesystem::path& file,
                               const std::vector<std::tuple<std::string, std::string, int>>& rows) {
    discovery::MachineTable table;
    for (const auto& [domain, machine, flag] : rows) {
      discovery::MachineRecord record;
      record.provider = "Microsoft Windows Network";
      record.domain = domain;
      record.machine = machine;
      record.flags = static_cast<std::uint32_t>(flag);
      table.Append(record);
    }
    table.Save(file);
  }

  lw::test::TempDir temp;
  std::filesystem::path lab;
  std::shared_ptr<lw::test::DialogSeams> seams;
  /// The updater the window gets (the window's own offline one when null).
  std::shared_ptr<OfflineUpdater> updater;
  std::unique_ptr<MainWindow> window;
};

}  // namespace lw::app::ui::test
