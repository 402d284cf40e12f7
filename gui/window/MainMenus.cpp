/*
 * Builds the main window's menu bar and returns every menu and action in a MainMenus value, which
 * the window then connects. Items added through Later start disabled until their owner enables
 * them. The "Always on top" action is shared by the Settings menu and a corner tool button, so a
 * check in either place shows in both.
 */
#include "gui/window/MainMenus.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

#include "gui/window/HelpWindows.h"

namespace lw::app::ui {
namespace {

// Adds the caption as a disabled action and returns it. Callers enable it later; the main window,
// for example, ties the print items to the tree's own print commands.
QAction* Later(QMenu* menu, const char* caption) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setEnabled(false);
  return action;
}

}  // namespace

MainMenus BuildMainMenus(QMainWindow& window, bool developer) {
  MainMenus menus;
  QMenuBar* bar = window.menuBar();
  menus.file = bar->addMenu(QStringLiteral("&File"));
  menus.openEnumFile = menus.file->addAction(QStringLiteral("&Open Enumerate File"));
  menus.saveEnumFile = menus.file->addAction(QStringLiteral("&Save Enumerate File"));
  menus.saveEnumFileAs = menus.file->addAction(QStringLiteral("Save Enumerate File &As..."));
  menus.mergeEnumFile = menus.file->addAction(QStringLiteral("Merge Enumerate File"));
  menus.file->addSeparator();
  // Enabled as the machine tree's own print commands are (the main window ties them).
  menus.printMachineList = Later(menus.file, "&Print Machine List");
  menus.printPreviewMachineList = Later(menus.file, "Print Pre&view Machine List");
  menus.file->addSeparator();
  menus.fetchVariables = Later(menus.file, "&Fetch Variables");
  // The main window passes false here and later sets this item's visibility from the user name and
  // settings.
  menus.fetchVariables->setVisible(developer);
  menus.file->addSeparator();
  menus.exit = menus.file->addAction(QStringLiteral("E&xit"));

  menus.settings = bar->addMenu(QStringLiteral("&Settings"));
  menus.manageSettings = menus.settings->addAction(QStringLiteral("&Manage Settings"));
  menus.alternateCredentials = menus.settings->addAction(QStringLiteral("&Alternate Credentials"));
  menus.settings->addSeparator();
  menus.alwaysOnTop = menus.settings->addAction(QStringLiteral("Always on &top"));
  menus.alwaysOnTop->setCheckable(true);

  menus.database = bar->addMenu(QStringLiteral("&Database"));
  // The array order is Normal, File Copy, Directory Copy, so index 0, 1 or 2 is the kind number
  // the main window opens the database window on.
  menus.definitionDatabase = {
      menus.database->addAction(QStringLiteral("Add/Edit ShortCut Information [&Normal]")),
      menus.database->addAction(QStringLiteral("Add/Edit ShortCut Information [&File Copy]")),
      menus.database->addAction(QStringLiteral("Add/Edit ShortCut Information [&Directory Copy]"))};

  menus.liveUpdate = bar->addMenu(QStringLiteral("&Live Update"));
  // The version text is added to the caption once, when the menu is built.
  menus.checkForUpdates = menus.liveUpdate->addAction(
      QStringLiteral("&Check For Updates - Current Version ") + ProgramVersionText());
  menus.liveUpdateSettings = menus.liveUpdate->addAction(QStringLiteral("Co&nnection Settings"));

  menus.help = bar->addMenu(QStringLiteral("&Help"));
  menus.helpContents = menus.help->addAction(QStringLiteral("&Help"));
  menus.about = menus.help->addAction(QStringLiteral("&About"));

  // The title bar's "Always on top" button, where a window manager leaves no room for one.
  auto* pin = new QToolButton(bar);
  // With a default action, the button triggers that action and shows its checked state, so the
  // button and the menu item always agree.
  pin->setDefaultAction(menus.alwaysOnTop);
  pin->setToolButtonStyle(Qt::ToolButtonTextOnly);
  pin->setToolTip(QStringLiteral("Always on top"));
  pin->setAutoRaise(true);
  // The button is created with the bar as its parent, so the bar owns it.
  bar->setCornerWidget(pin, Qt::TopRightCorner);
  return menus;
}

}  // namespace lw::app::ui
