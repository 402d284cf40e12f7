// linkwright-screenshots: writes PNG pictures of the main window and its dialogs on the demo
// lab into a folder, for the documentation. Run it on the offscreen platform (no display
// needed): scripts/screenshots.sh.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>

#include "app/results/RunTables.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramStart.h"
#include "app/ui/QueuePage.h"
#include "app/ui/dialogs/AddIpRangeDialog.h"
#include "app/ui/dialogs/SettingsDialog.h"
#include "platform/lab/Lab.h"

namespace {

bool Save(QWidget& widget, const QDir& folder, const char* name) {
  QApplication::processEvents();
  const QString file = folder.filePath(QString::fromLatin1(name));
  if (!widget.grab().save(file)) {
    std::cerr << "cannot write " << file.toStdString() << "\n";
    return false;
  }
  std::cout << file.toStdString() << "\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: linkwright-screenshots FOLDER\n";
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(folder.path());
  // Any message goes to the terminal: nobody is there to answer a box.
  // A fresh program folder and settings store: the pictures show a first start.
  QTemporaryDir scratch;
  lw::app::ui::StartOptions options;
  options.programFolder = (scratch.path() + "/program").toStdString();
  options.configFolder = (scratch.path() + "/config").toStdString();
  QDir().mkpath(QString::fromStdString(options.programFolder));
  const lw::app::ui::ProgramContext context = lw::app::ui::StartProgram(options, {argv[0]});
  lw::platform::SetDefaultPlatform(context.platform);
  lw::app::ui::MainWindow window(context);
  window.resize(1000, 680);
  window.show();
  while (!window.afterShowDone())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  bool ok = Save(window, folder, "main-window-empty.png");

  for (const auto& machine : context.platform->lab->config().machines)
    lw::app::AppendQueueRow(window.queue(), "Microsoft Windows Network", machine.domain,
                            machine.name);
  window.queuePage()->model()->Refresh();
  ok = Save(window, folder, "main-window-queue.png") && ok;

  lw::app::ui::SettingsDialog* settings = window.settingsDialog();
  settings->show();
  settings->tabs()->setCurrentIndex(lw::app::ui::SettingsDialog::kSettingsTab);
  ok = Save(*settings, folder, "settings-settings-tab.png") && ok;
  settings->tabs()->setCurrentIndex(lw::app::ui::SettingsDialog::kAdvancedTab);
  settings->threads()->setValue(6);  // shows the warning
  ok = Save(*settings, folder, "settings-advanced-tab.png") && ok;
  settings->reject();

  lw::app::ui::AddIpRangeDialog* range = window.addIpRangeDialog();
  range->ipFrom()->setText(QStringLiteral("10.20.0.1"));
  range->ipTo()->setText(QStringLiteral("10.20.0.40"));
  range->show();
  ok = Save(*range, folder, "add-ip-range.png") && ok;
  range->reject();
  window.queue().EmptyTable();  // nothing to save at close
  return ok ? 0 : 1;
}
