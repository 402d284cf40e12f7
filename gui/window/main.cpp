// linkwright: the desktop program. Starts on the lab given with --lab (or LINKWRIGHT_LAB), else
// on the demo lab, generated on first start in the user's data folder.
#include <QApplication>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ProgramVersion.h"
#include "adminlib/MessageDialogs.h"
#include "gui/widgets/QtMessageDialogs.h"
#include "gui/window/HelpWindows.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgramStart.h"

int main(int argc, char** argv) {
  // The command line is read before Qt starts, so --version and --help need no display.
  const std::vector<std::string> commandLine(argv, argv + argc);
  const lw::app::ui::StartOptions options = lw::app::ui::ParseStartOptions(commandLine);
  if (!options.error.empty()) {
    std::cerr << "linkwright: " << options.error << "\n";
    return 2;
  }
  if (options.showVersion || options.showHelp) {
    std::cout << (options.showVersion ? lw::app::ui::VersionLine() + "\n"
                                      : lw::app::ui::StartUsage());
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Linkwright"));
  QApplication::setApplicationDisplayName(QStringLiteral("Linkwright"));
  QApplication::setApplicationVersion(lw::app::ui::ProgramVersionText());
  lw::adminlib::SetMessageDialogs(std::make_shared<lw::widgets::QtMessageDialogs>());
  lw::app::ui::ProgramContext context;
  try {
    context = lw::app::ui::StartProgram(options, commandLine);
    std::filesystem::create_directories(context.programFolder);
  } catch (const std::exception& error) {
    lw::adminlib::ShowError(std::string("Linkwright cannot start: ") + error.what());
    return 2;
  }
  lw::platform::SetDefaultPlatform(context.platform);
  auto window = std::make_unique<lw::app::ui::MainWindow>(std::move(context));
  window->show();
  const int status = QApplication::exec();
  window.reset();  // waits for every worker before the platform goes
  return status;
}
