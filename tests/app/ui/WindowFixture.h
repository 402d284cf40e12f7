#pragma once

#include <QApplication>
#include <filesystem>
#include <memory>

#include "app/results/RunTables.h"
#include "app/ui/MachineFileSchema.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramStart.h"
#include "tables/Table.h"
#include "tests/support/TestSupport.h"
#include "tests/ui_support/DialogSeams.h"

namespace lw::app::ui::test {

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
  MainWindow& Open() {
    window = std::make_unique<MainWindow>(Context());
    window->show();
    for (int i = 0; i < 200 && !window->afterShowDone(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    return *window;
  }

  /// Writes a machine file with the given (domain, machine, DataContentFlag) rows.
  static void WriteMachineFile(const std::filesystem::path& file,
                               const std::vector<std::tuple<std::string, std::string, int>>& rows) {
    tables::Table table(MachineDataFields());
    for (const auto& [domain, machine, flag] : rows) {
      table.Append();
      table.FieldByName("ProviderName").SetAsString("Microsoft Windows Network");
      table.FieldByName("DomainName").SetAsString(domain);
      table.FieldByName("MachineName").SetAsString(machine);
      table.FieldByName(kDataContentFlagField).SetAsInteger(flag);
    }
    table.SaveToFile(file);
  }

  lw::test::TempDir temp;
  std::filesystem::path lab;
  std::shared_ptr<lw::test::DialogSeams> seams;
  std::unique_ptr<MainWindow> window;
};

}  // namespace lw::app::ui::test
