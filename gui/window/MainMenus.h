#pragma once

#include <QAction>
#include <QMenu>
#include <array>

class QMainWindow;

namespace lw::app::ui {

/// The main window's menus and their actions. Commands of later parts of the program are in
/// place and disabled until their windows arrive.
struct MainMenus {
  QMenu* file = nullptr;
  QMenu* settings = nullptr;
  QMenu* database = nullptr;
  QMenu* liveUpdate = nullptr;
  QMenu* help = nullptr;

  QAction* openEnumFile = nullptr;
  QAction* saveEnumFile = nullptr;
  QAction* saveEnumFileAs = nullptr;
  QAction* mergeEnumFile = nullptr;
  QAction* printMachineList = nullptr;
  QAction* printPreviewMachineList = nullptr;
  QAction* fetchVariables = nullptr;
  QAction* exit = nullptr;
  QAction* manageSettings = nullptr;
  QAction* alternateCredentials = nullptr;
  QAction* checkForUpdates = nullptr;
  QAction* liveUpdateSettings = nullptr;
  QAction* helpContents = nullptr;
  QAction* about = nullptr;
  QAction* alwaysOnTop = nullptr;
  /// "&Add/Edit ShortCut Information [...]" of the Normal, File Copy and Directory Copy kinds.
  std::array<QAction*, 3> definitionDatabase{};
};

/// Builds the menu bar of `window`. "&Fetch Variables" is hidden unless `developer`.
MainMenus BuildMainMenus(QMainWindow& window, bool developer);

}  // namespace lw::app::ui
