/*
 * Sets up the built-in help browser window and the version and About texts.
 */
#include "gui/window/HelpWindows.h"

#include <QVBoxLayout>

#include "ProgramVersion.h"

// Resources of a static library are registered by hand, outside any namespace.
static void RegisterHelpResources() {
  Q_INIT_RESOURCE(help);
}

namespace lw::app::ui {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  // Registration must come before setSource below, since the qrc page exists only once the
  // resources are registered.
  RegisterHelpResources();
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Linkwright Help"));
  auto* layout = new QVBoxLayout(this);
  browser_ = new QTextBrowser(this);
  // With external opening off, a clicked link is followed inside this browser rather than passed
  // to the desktop.
  browser_->setOpenExternalLinks(false);
  browser_->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
  layout->addWidget(browser_);
  resize(640, 520);
}

QString ProgramVersionText() {
  return QString::fromUtf8(kProgramVersion.data(), static_cast<qsizetype>(kProgramVersion.size()));
}

// %1 is filled with the program's version and %2 with the running Qt library's version.
QString AboutText() {
  return QStringLiteral(
             "<b>Linkwright</b> %1<br>Creates and removes shortcuts on the computers of a "
             "network.<br>(NT4, W2K, XP, VISTA)<br><br>License: GPL-3.0-or-later<br><br>"
             "Built with Qt %2, CLI11, nlohmann/json and libsodium.")
      .arg(ProgramVersionText(), QString::fromLatin1(qVersion()));
}

}  // namespace lw::app::ui
