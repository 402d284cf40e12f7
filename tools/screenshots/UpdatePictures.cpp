#include "tools/screenshots/UpdatePictures.h"

#include <QApplication>
#include <QPixmap>
#include <QProgressDialog>
#include <QTimer>
#include <functional>
#include <iostream>
#include <memory>

#include "ProgramVersion.h"
#include "adminlib/MessageDialogs.h"
#include "app/settings/Updater.h"
#include "app/update/UpdateTexts.h"
#include "gui/widgets/QtMessageDialogs.h"
#include "gui/window/update/NetworkUpdater.h"

namespace {

bool SaveWidget(QWidget& widget, const QDir& folder, const char* name) {
  QApplication::processEvents();
  const QString file = folder.filePath(QString::fromLatin1(name));
  if (!widget.grab().save(file)) {
    std::cerr << "cannot write " << file.toStdString() << "\n";
    return false;
  }
  std::cout << file.toStdString() << "\n";
  return true;
}

// Shows a message box as the program does, saves it once it is up and closes it.
bool SaveMessageBox(const QDir& folder, const char* name, const std::function<void()>& show) {
  bool saved = false;
  QTimer::singleShot(100, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    saved = SaveWidget(*box, folder, name);
    box->close();
  });
  show();
  if (!saved) std::cerr << "no dialog to draw for " << name << "\n";
  return saved;
}

}  // namespace

bool UpdatePictures(const QDir& folder) {
  const auto previous =
      lw::adminlib::SetMessageDialogs(std::make_shared<lw::widgets::QtMessageDialogs>());
  const lw::app::update::VersionInfo info{"2.1.0", "2026-12-01", "linkwright_2.1.0_amd64.deb",
                                          7340032, "",           ""};
  bool ok = SaveMessageBox(folder, "live-update-newer-version.png", [&] {
    lw::adminlib::MessageDialog(lw::app::update::DownloadQuestion(info, lw::kProgramVersion),
                                "Live Update", lw::adminlib::DialogType::Confirmation,
                                {lw::adminlib::DialogButton::Yes, lw::adminlib::DialogButton::No},
                                lw::adminlib::DialogButton::Yes);
  });
  const std::unique_ptr<QProgressDialog> progress =
      lw::app::ui::MakeDownloadProgress(info, nullptr);
  progress->setWindowModality(Qt::NonModal);
  progress->show();
  progress->setValue(42);
  ok = SaveWidget(*progress, folder, "live-update-progress.png") && ok;
  progress->hide();
  ok = SaveMessageBox(folder, "live-update-no-update.png",
                      [] {
                        lw::adminlib::ShowInformation(
                            lw::app::MessageOf(lw::app::UpdateOutcome::NoUpdate).text);
                      }) &&
       ok;
  lw::adminlib::SetMessageDialogs(previous);
  return ok;
}
