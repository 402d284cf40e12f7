/*
 * Qt Test cases for the main window, each built on a fresh WindowFixture whose Open creates a
 * MainWindow over a temporary program folder and its preferences. A test acts through the window's
 * menus, keys, events or accessors, then checks the widgets, the files left in the program folder
 * and the dialog requests that fixture.seams logged. The seams keep message requests in requests
 * and file requests in fileRequests, and give back answers queued beforehand with Answer and File.
 * A test must queue those answers before the step that asks. A window is ended with close, and
 * Open can be called again on the same fixture to start over with the same folder and stored
 * settings.
 */
#include <QEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/window/HelpWindows.h"
#include "gui/window/QueuePage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/WindowPlacement.h"
#include "gui/window/dialogs/SettingsDialog.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

using adminlib::ModalResult;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Nothing is written to the fixture beforehand, so the window opens on the queue page with empty
  // tables and an empty-queue notice in the grid, and opening creates the Database folder.
  void startsWithItsLayoutAndEmptyTables() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QCOMPARE(window.windowTitle(), QStringLiteral("Linkwright"));
    QCOMPARE(window.minimumSize(), QSize(819, 550));
    QCOMPARE(window.rightPages()->currentWidget(), window.queuePage());
    QCOMPARE(window.rightStatus()->queued()->text(), QStringLiteral("Queued: 0"));
    QVERIFY(window.queuePage()->grid()->notice()->isVisible());
    QVERIFY(!window.menus().fetchVariables->isVisible());  // not the developer's account
    QVERIFY(!window.bottomStatus()->progress()->isTextVisible());
    QVERIFY(std::filesystem::exists(fixture.programFolder() / "Database"));
    // A first start asks nothing.
    QVERIFY2(fixture.seams->requests.empty(), fixture.seams->LastMessage().c_str());
  }

  // Turning the option on in the settings dialog shows the fetch-variables command at once, and
  // the option is stored in the preferences the fixture keeps across a close and a new Open.
  void theAdvancedSettingShowsFetchVariablesToAnyUser() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QVERIFY(!window.menus().fetchVariables->isVisible());
    // The settings dialog is modal, so its steps are posted with a zero-delay timer and run inside
    // the event loop that OpenSettings starts. OpenSettings returns only after accept has closed
    // the dialog.
    QTimer::singleShot(0, [&window] {
      SettingsDialog* dialog = window.settingsDialog();
      QVERIFY(!dialog->showFetchVariables()->isChecked());
      dialog->showFetchVariables()->setChecked(true);
      dialog->accept();
    });
    window.OpenSettings(true);
    QVERIFY(window.menus().fetchVariables->isVisible());
    // Stored: the next start offers it too.
    QVERIFY(window.close());
    MainWindow& again = fixture.Open();
    QVERIFY(again.menus().fetchVariables->isVisible());
  }

  // The help window is created only on the first F1, so it is null before the key press and
  // visible after it.
  void f1OpensTheHelpThatShipsWithTheProgram() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QVERIFY(window.helpWindow() == nullptr);
    // Qt fires window shortcuts only in the active window, so the window is activated before the
    // key is sent.
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F1);
    QVERIFY(window.helpWindow() != nullptr);
    QVERIFY(window.helpWindow()->isVisible());
    const QString text = window.helpWindow()->browser()->toPlainText();
    // On failure, the first 200 characters of the help text go into the message.
    QVERIFY2(text.contains(QStringLiteral("Alternate credentials")), qPrintable(text.left(200)));
    QVERIFY(AboutText().contains(QStringLiteral("GPL-3.0-or-later")));
  }

  // Writing text that is not a machine file makes the tree's load step fail. Exactly one request
  // is logged, and it names Machines.nml. The remaining after-show steps still run.
  void afterShowStepsRunPastAFailureAndShowIt() {
    WindowFixture fixture;
    lw::test::WriteText(fixture.machineFile(), "not a machine file");
    MainWindow& window = fixture.Open();
    QCOMPARE(fixture.seams->requests.size(), std::size_t{1});
    QVERIFY(fixture.seams->LastMessage().find("Machines.nml") != std::string::npos);
    // The steps after the failed one still ran.
    QVERIFY(std::filesystem::exists(fixture.programFolder() / "Database"));
    QVERIFY(window.afterShowDone());
    // Closing never writes over the file it could not read: the tree is empty.
    QVERIFY(window.close());
    QCOMPARE(lw::test::ReadText(fixture.machineFile()), std::string("not a machine file"));
  }

  // Machines.nml cannot be read and Machines.new.nml is already taken, so at close the session's
  // tree is written to the next free name, Machines.new2.nml. Both older files are left as they
  // were.
  void anUnreadableMachinesNmlIsKeptAndTheTreeSavedBesideIt() {
    WindowFixture fixture;
    lw::test::WriteText(fixture.machineFile(), "not a machine file");
    // A name taken before: it is not written over either.
    lw::test::WriteText(fixture.programFolder() / "Machines.new.nml", "older tree");
    MainWindow& window = fixture.Open();
    QVERIFY(fixture.seams->LastMessage().find("is kept as it is") != std::string::npos);
    // The session builds a tree of its own.
    discovery::MachineRecord added;
    added.domain = "CORP";
    added.machine = "XP02";
    window.machines().Append(added);
    // Clearing the startup notice leaves only the close step's requests to count: one Information
    // message that names the new file.
    fixture.seams->Clear();
    QVERIFY(window.close());
    QCOMPARE(lw::test::ReadText(fixture.machineFile()), std::string("not a machine file"));
    QCOMPARE(lw::test::ReadText(fixture.programFolder() / "Machines.new.nml"),
             std::string("older tree"));
    const std::filesystem::path beside = fixture.programFolder() / "Machines.new2.nml";
    discovery::MachineTable saved;
    saved.Load(beside, false);
    QCOMPARE(saved.Count(), std::size_t{1});
    QCOMPARE(fixture.seams->requests.size(), std::size_t{1});
    QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Information);
    QVERIFY2(fixture.seams->LastMessage().find(beside.string()) != std::string::npos,
             fixture.seams->LastMessage().c_str());
  }

  // The menus are walked depth first with an explicit stack. The walk starts from the tree pane's
  // popup and scan menus and from each menu-bar title that owns a menu. Submenus are pushed, and
  // separators and submenu entries are skipped because they hold no command of their own.
  void theMessagePaneShowsTheLongHintOfWhatTheMouseIsOver() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    widgets::MessagePane* pane = window.bottomStatus()->message();
    pane->setText(QStringLiteral("Ready"));
    // Every command of the main menus and of the machine tree has its hint.
    std::vector<QMenu*> menus = {window.treePane()->actions().popupMenu(),
                                 window.treePane()->actions().scanMenu()};
    for (QAction* title : window.menuBar()->actions())
      if (title->menu()) menus.push_back(title->menu());
    while (!menus.empty()) {
      QMenu* menu = menus.back();
      menus.pop_back();
      for (QAction* item : menu->actions()) {
        if (item->menu()) menus.push_back(item->menu());
        if (item->isSeparator() || item->menu()) continue;
        QVERIFY2(!item->statusTip().isEmpty(), qPrintable(item->text()));
      }
    }
    // A button: the hint shows while the mouse is over it; the pane's text comes back after.
    auto* scan = window.treePane()->findChild<QToolButton*>(QStringLiteral("ScanNetworkButton"));
    QVERIFY(scan);
    // An enter event is sent straight to the button, so the hover is simulated without moving the
    // real cursor. The pane shows the tip through shownText while its own text stays "Ready".
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(scan, &enter);
    QVERIFY(!scan->statusTip().isEmpty());
    QCOMPARE(pane->shownText(), scan->statusTip());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(scan, &leave);
    QCOMPARE(pane->shownText(), QStringLiteral("Ready"));
    // A menu item of the menu bar as the mouse moves onto it.
    QMenu* file = window.menus().file;
    // Making the File title active opens its popup. The popup must be exposed before
    // actionGeometry gives the Exit item's real place to move the mouse onto.
    window.menuBar()->setActiveAction(file->menuAction());
    QVERIFY(QTest::qWaitForWindowExposed(file));
    QTest::mouseMove(file, file->actionGeometry(window.menus().exit).center());
    // The hover tip arrives through queued events, so the check retries until it matches.
    QTRY_COMPARE(pane->shownText(), QStringLiteral("Close Linkwright"));
    file->hide();
    // Once the menu is hidden, the pane's own text is still "Ready".
    QCOMPARE(pane->text(), QStringLiteral("Ready"));
  }

  // A fetch-variables run over two queued machines keeps close from succeeding. The refusal text
  // is shown with only an OK button, and the Settings menu stays disabled until processing ends,
  // which is waited for up to 20 seconds.
  void closeIsRefusedWhileARunIsActive() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "VISTA01");
    RunRequest request;
    request.keyword = std::string(kFetchVariablesKeyword);
    QVERIFY(window.runController().Start(request));
    QVERIFY(!window.close());
    QCOMPARE(fixture.seams->LastMessage(), std::string(kCloseRefusedText));
    QCOMPARE(fixture.seams->requests.back().buttons,
             std::vector<adminlib::DialogButton>{adminlib::DialogButton::Ok});
    QVERIFY(window.isVisible());
    QVERIFY(!window.menus().settings->menuAction()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!window.runController().ProcessingActive(), 20000);
    QVERIFY(window.menus().settings->menuAction()->isEnabled());
    QVERIFY(window.close());
  }

  // Four threads start on four machines, then a hard cancel is sent. Once processing stops, some
  // workers may still be abandoned and running.
  void closeWaitsForAbandonedWorkersWithoutFreezing() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    for (const char* machine : {"XP01", "VISTA01", "XP02", "W2K01"})
      AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", machine);
    RunRequest request;
    request.keyword = std::string(kFetchVariablesKeyword);
    request.settings.multiThreads = 4;
    QVERIFY(window.runController().Start(request));
    window.runController().Cancel(CancelMode::Hard);
    QTRY_VERIFY(!window.runController().ProcessingActive());
    const bool waiting = window.runController().AbandonedWorkers() > 0;
    // Close's result is not checked, because it depends on whether abandoned workers remain. When
    // they do, the window stays open in a finishing state with a "Finishing" status message until
    // the window hides.
    window.close();
    if (waiting) {
      QVERIFY(window.finishing());
      QVERIFY(window.bottomStatus()->message()->text().startsWith(QStringLiteral("Finishing")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 20000);
  }

  // One record is read from Machines.nml when the window opens. A second one appended during the
  // session is in the file after close, so the file is read back with two records.
  void machineFileIsLoadedAtStartAndSavedAtClose() {
    WindowFixture fixture;
    WindowFixture::WriteMachineFile(fixture.machineFile(), {{"CORP", "XP01", 1}});
    MainWindow& window = fixture.Open();
    QCOMPARE(window.machineData().RecordCount(), std::size_t{1});
    discovery::MachineRecord added;
    added.domain = "CORP";
    added.machine = "XP02";
    window.machines().Append(added);
    QVERIFY(window.close());
    discovery::MachineTable saved;
    saved.Load(fixture.machineFile(), false);
    QCOMPARE(saved.Count(), std::size_t{2});
  }

  // With an empty tree, and the program folder holding only an unrelated file, close creates no
  // Machines.nml.
  void emptyTreeLeavesMachinesNmlAlone() {
    WindowFixture fixture;
    lw::test::WriteText(fixture.programFolder() / "keep.txt", "x");
    MainWindow& window = fixture.Open();
    QVERIFY(window.close());
    QVERIFY(!std::filesystem::exists(fixture.machineFile()));
  }

  // The startup-file setting names other.nml, so its two records load. Because the tree came from
  // that setting, close writes no Machines.nml.
  void startupFileSettingLoadsItAndNothingIsSavedAtClose() {
    WindowFixture fixture;
    const std::filesystem::path other = fixture.temp.path() / "other.nml";
    WindowFixture::WriteMachineFile(other, {{"CORP", "XP01", 1}, {"CORP", "XP02", 1}});
    {
      // The context is held only inside this block, so it is released before Open builds the
      // window.
      auto context = fixture.Context();
      WriteProgramSettings(
          *context.platform->preferences,
          ProgramSettings{other.string(), false, true, true, false, true, true, true, 1});
    }
    MainWindow& window = fixture.Open();
    QCOMPARE(window.machineData().RecordCount(), std::size_t{2});
    QVERIFY(window.close());
    QVERIFY(!std::filesystem::exists(fixture.machineFile()));
  }

  // Opening branch.nml from the menu replaces the tree, so row 0 becomes B01, and the file dialog
  // uses the nml suffix. At close the window asks about Machines.nml with a message naming
  // branch.nml. Answering No keeps the file's earlier bytes.
  void anotherFilesMachinesReplaceMachinesNmlOnlyWhenConfirmed() {
    WindowFixture fixture;
    WindowFixture::WriteMachineFile(fixture.machineFile(), {{"CORP", "XP01", 1}});
    const std::string before = lw::test::ReadText(fixture.machineFile());
    const std::filesystem::path other = fixture.temp.path() / "branch.nml";
    WindowFixture::WriteMachineFile(other, {{"BRANCH", "B01", 1}});
    MainWindow& window = fixture.Open();
    fixture.seams->File(QString::fromStdString(other.string()));
    window.menus().openEnumFile->trigger();
    QCOMPARE(window.machineData().TextAt(0, "MachineName"), std::string("B01"));
    QCOMPARE(fixture.seams->fileRequests.back().defaultSuffix, QStringLiteral("nml"));
    // The answer is queued before close because the question is asked during close.
    fixture.seams->Answer(ModalResult::No);
    QVERIFY(window.close());
    QVERIFY(fixture.seams->LastMessage().find("branch.nml") != std::string::npos);
    QCOMPARE(lw::test::ReadText(fixture.machineFile()), before);
  }

  // The middle record "B 02" is refused and the other two load, so B03 moves to row 1. The notice
  // counts one refused machine and numbers records from zero, so the second record is "record 1".
  // The same text goes to the bottom status bar.
  void aMachineFileWithABadRecordLoadsTheOthersAndSaysSo() {
    WindowFixture fixture;
    const std::filesystem::path other = fixture.temp.path() / "branch.nml";
    WindowFixture::WriteMachineFile(
        other, {{"BRANCH", "B01", 1}, {"BRANCH", "B 02", 1}, {"BRANCH", "B03", 1}});
    MainWindow& window = fixture.Open();
    fixture.seams->File(QString::fromStdString(other.string()));
    window.menus().openEnumFile->trigger();
    QCOMPARE(window.machineData().RecordCount(), std::size_t{2});
    QCOMPARE(window.machineData().TextAt(1, "MachineName"), std::string("B03"));
    QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Information);
    const std::string notice = fixture.seams->LastMessage();
    QVERIFY2(
        notice.find("1 machine(s) of " + other.string() + " were refused") != std::string::npos,
        notice.c_str());
    QVERIFY2(notice.find("record 1: \"B 02\"") != std::string::npos, notice.c_str());
    QCOMPARE(window.bottomStatus()->message()->text(), QString::fromStdString(notice));
  }

  // A folder at the machine file's path makes the save fail. Close still succeeds, and exactly one
  // Error request is logged.
  void machineFileSaveErrorIsShown() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    window.machineData().Append();
    window.machineData().FieldByName("MachineName").SetAsString("XP01");
    std::filesystem::create_directories(fixture.machineFile());  // cannot be replaced by a file
    QVERIFY(window.close());
    QCOMPARE(fixture.seams->requests.size(), std::size_t{1});
    QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Error);
  }

  // The placement is stored under MainForm_Positions with the screen size in each key name, as in
  // MainForm1024x768Width = 900. A load at 1024x768 restores 900x640. A load at 1280x1024 finds no
  // keys, so the widget keeps 300x200.
  void placementIsKeptPerScreenResolution() {
    WindowFixture fixture;
    const QString ini = QString::fromStdString((fixture.programFolder() / "Settings.ini").string());
    QWidget saved;
    saved.setGeometry(40, 50, 900, 640);
    QVERIFY(SaveWindowPlacement(saved, ini, QSize(1024, 768)));
    QSettings file(ini, QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("MainForm_Positions/MainForm1024x768Width")).toString(),
             QStringLiteral("900"));
    QCOMPARE(file.value(QStringLiteral("MainForm_Positions/MainForm1024x768State")).toString(),
             QStringLiteral("0"));
    QWidget same;
    same.resize(300, 200);
    LoadWindowPlacement(same, ini, QSize(1024, 768));
    QCOMPARE(same.size(), QSize(900, 640));
    QWidget other;
    other.resize(300, 200);
    LoadWindowPlacement(other, ini, QSize(1280, 1024));
    QCOMPARE(other.size(), QSize(300, 200));
  }

  // Close writes five keys for the current screen size into the window's placement file.
  void windowPlacementIsWrittenAtClose() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    window.resize(900, 600);
    QVERIFY(window.close());
    QSettings file(window.placementFile(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("MainForm_Positions"));
    QVERIFY(file.childKeys().size() == 5);
  }

  // Each trigger flips WindowStaysOnTopHint. Qt hides a widget whose flags change, so the
  // visibility check shows the window is shown again after the first toggle.
  void alwaysOnTopToggles() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    window.menus().alwaysOnTop->trigger();
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    window.menus().alwaysOnTop->trigger();
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
};

}  // namespace
}  // namespace lw::app::ui::test

// QTEST_MAIN supplies main for this test class, and the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(lw::app::ui::test::MainWindowTest)
#include "MainWindowTest.moc"
