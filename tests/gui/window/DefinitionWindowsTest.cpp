// The shortcut database window, its three editors and the picker, driven on real widgets.
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "app/cli/RunCli.h"
#include "definitions/DefinitionEditing.h"
#include "gui/window/QueuePage.h"
#include "gui/window/ResultsPage.h"
#include "gui/window/definitions/DefinitionDatabaseWindow.h"
#include "gui/window/definitions/DefinitionPicker.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

namespace defs = definitions;
using adminlib::ModalResult;
using defs::DefinitionKind;

/// Runs `act` once `dialog` is open (it is modal); a dialog `act` leaves open is closed, so a
/// failure never hangs the test.
void WhenOpen(QDialog* dialog, std::function<void()> act) {
  // Because of the zero delay, `act` runs inside the dialog's modal loop. With `dialog` as the
  // timer's context, the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, dialog, [dialog, act = std::move(act)] {
    act();
    if (dialog->isVisible()) dialog->reject();
  });
}

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

// Shortcut names are collected in record order, so the order of additions can be checked.
std::vector<std::string> Names(const tables::Table& table) {
  std::vector<std::string> names;
  for (std::size_t row = 0; row < table.RecordCount(); ++row)
    names.push_back(table.TextAt(row, defs::kShortCutName));
  return names;
}

/// The three definition files of a program folder.
std::vector<std::string> Files(const std::filesystem::path& programFolder) {
  // Files are read in `kDefinitionKinds` order, so the files of two program folders compare
  // element by element.
  std::vector<std::string> files;
  for (const DefinitionKind kind : defs::kDefinitionKinds)
    files.push_back(lw::test::ReadText(defs::DefinitionFile(programFolder, kind)));
  return files;
}

class DefinitionWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void editedFilesEqualThoseTheRunnerWrites() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    // `fill` queues the editor actions and then clicks that kind's Add, which opens the editor
    // modally. Add/Update must be clicked inside the queued action, after `set`, or nothing is
    // stored and the editor is simply rejected.
    const auto fill = [&](DefinitionKind kind, const std::function<void(DefinitionEditor*)>& set) {
      DefinitionEditor* editor = database->editor(kind);
      WhenOpen(editor, [editor, set] {
        set(editor);
        Click(editor->addUpdateButton());
      });
      Click(database->addButton(kind));
    };
    const std::string links = (fixture.temp.path() / "links").string();
    // The folder must exist because the directory-copy editor refuses a source directory it cannot
    // find.
    std::filesystem::create_directories(links);
    WhenOpen(database, [&] {
      // Edit starts disabled while the Normal table is empty.
      QVERIFY(!database->editButton(DefinitionKind::Normal)->isEnabled());
      fill(DefinitionKind::Normal, [](DefinitionEditor* editor) {
        Click(editor->demoButton());
        // Quotes and a percent sign in the arguments must reach the file unchanged; the runner is
        // given the same string.
        editor->edit(defs::kArguments)->setText(QStringLiteral("\"quoted\" 100%"));
      });
      fill(DefinitionKind::Normal, [](DefinitionEditor* editor) {
        QTest::keyClicks(editor->edit(defs::kShortCutName), "Plain");
        QCOMPARE(editor->showWindow()->currentIndex(), -1);  // no window state until chosen
      });
      fill(DefinitionKind::FileCopy, [](DefinitionEditor* editor) {
        editor->edit(defs::kShortCutName)->setText(QStringLiteral("Copy"));
        // Quotes around a pasted name go.
        editor->edit(defs::kSourceLinkFileName)->setText(QStringLiteral("\"C:\\a b\\x.lnk\""));
        QCOMPARE(editor->edit(defs::kSourceLinkFileName)->text(), QStringLiteral("C:\\a b\\x.lnk"));
        // The runner's command for "Copy" passes `--location rsfCommonPrograms`, so the files
        // compare equal only if this entry writes that same value.
        editor->location()->setCurrentIndex(13);
      });
      fill(DefinitionKind::DirectoryCopy, [&links](DefinitionEditor* editor) {
        editor->edit(defs::kShortCutName)->setText(QStringLiteral("Folder"));
        editor->edit(defs::kSourceDirectory)->setText(QString::fromStdString(links));
      });
      // Once rows exist, Edit and Delete become enabled.
      QVERIFY(database->editButton(DefinitionKind::Normal)->isEnabled());
      QVERIFY(database->deleteButton(DefinitionKind::Normal)->isEnabled());
    });
    // The menu entry opens the database modally; it returns after the queued action ends and the
    // window is rejected.
    window.menus().definitionDatabase[0]->trigger();
    // No message box was requested while editing; if one was, its text is printed.
    QVERIFY2(fixture.seams->requests.empty(), fixture.seams->LastMessage().c_str());

    // The runner writes the same values into another program folder.
    const std::filesystem::path other = fixture.temp.path() / "runner";
    // Each runner call must return 0; the calls write into a separate program folder.
    const auto cli = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {"linkwright-cli", "--program-dir", other.string()});
      std::ostringstream out, err;
      QCOMPARE(cli::RunCli(args, out, err), 0);
    };
    cli({"definitions", "add", "--demo", "--arguments", "\"quoted\" 100%"});
    cli({"definitions", "add", "--name", "Plain"});
    cli({"definitions", "add", "--kind", "filecopy", "--name", "Copy", "--source-file",
         "C:\\a b\\x.lnk", "--location", "rsfCommonPrograms"});
    cli({"definitions", "add", "--kind", "dircopy", "--name", "Folder", "--source-dir", links});
    // The files are compared as whole texts, one per definition kind.
    QCOMPARE(Files(fixture.programFolder()), Files(other));
  }

  void editorChecksKeepItOpenAndTheTableUnchanged() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    tables::Table& normal = window.definitions().TableOf(DefinitionKind::Normal);
    // Both definitions are stored straight into the table, so the editor sees them as existing
    // names.
    for (const char* name : {"Notepad Link", "Calc"}) {
      defs::DefinitionValues values = defs::DemoDefinitionValues();
      values[std::string(defs::kShortCutName)] = name;
      defs::StoreDefinitionValues(normal, defs::EditorMode::Add, values);
    }
    // The final checks expect this value not to survive: the editor shows, and row 1 keeps,
    // "rsfDeskTop".
    normal.FieldByName(defs::kShellSpecialFolder).SetAsString("rsfTemp");  // Calc's
    DefinitionEditor* editor = database->editor(DefinitionKind::Normal);
    std::vector<std::string> stayedOpen;
    // A refused name leaves the editor open, so the shown message is recorded; an accepted one
    // closes it.
    const auto tryName = [&](const char* name) {
      editor->edit(defs::kShortCutName)->setText(QString::fromUtf8(name));
      Click(editor->addUpdateButton());
      if (editor->isVisible()) stayedOpen.push_back(fixture.seams->LastMessage());
    };
    WhenOpen(database, [&] {
      WhenOpen(editor, [&] {
        Click(editor->demoButton());
        // An empty name and the exact existing name are refused. "notepad link" differs only in
        // case and is accepted, which closes this session.
        tryName("");
        tryName("Notepad Link");
        tryName("notepad link");
      });
      Click(database->addButton(DefinitionKind::Normal));
      // Calc, on the second row, opens with the location the list knows; a rename onto the
      // first definition is refused.
      database->grid(DefinitionKind::Normal)->selectRow(1);
      WhenOpen(editor, [&] {
        QCOMPARE(editor->location()->currentText(), QStringLiteral("rsfDeskTop"));
        // Renaming Calc to the first definition's name is refused; keeping its own name is
        // accepted.
        tryName("Notepad Link");
        tryName("Calc");
      });
      QTest::keyClick(database->grid(DefinitionKind::Normal), Qt::Key_Return);
    });
    window.menus().definitionDatabase[0]->trigger();
    // Two refusals come from the add session and one from the edit session; the message spellings
    // are exactly as the code shows them.
    QCOMPARE(stayedOpen,
             (std::vector<std::string>{"Empty name not allowed", "Dublicate name not allowed",
                                       "Dublicate name not allowed"}));
    // The accepted case variant is appended as the third row.
    QCOMPARE(Names(normal), (std::vector<std::string>{"Notepad Link", "Calc", "notepad link"}));
    QCOMPARE(normal.TextAt(1, defs::kShellSpecialFolder), std::string("rsfDeskTop"));
  }

  void theNormalEditorRefusesNamesAndTargetsWindowsCannotHold() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    DefinitionEditor* editor = database->editor(DefinitionKind::Normal);
    std::vector<std::string> messages;
    // Each attempt sets both the link name and the target; a refused pair leaves the editor open
    // and its message is recorded.
    const auto tryValues = [&](const char* linkName, const char* target) {
      editor->edit(defs::kLinkName)->setText(QString::fromUtf8(linkName));
      editor->edit(defs::kTargetFileName)->setText(QString::fromUtf8(target));
      Click(editor->addUpdateButton());
      if (editor->isVisible()) messages.push_back(fixture.seams->LastMessage());
    };
    WhenOpen(database, [&] {
      WhenOpen(editor, [&] {
        Click(editor->demoButton());
        // A colon in the name, a device name and a trailing dot are each refused.
        tryValues("Note:pad", "%windir%\\notepad.exe");
        tryValues("NUL", "%windir%\\notepad.exe");
        tryValues("Notepad.", "%windir%\\notepad.exe");
        // A drive-relative target such as "C:notepad.exe" is refused.
        tryValues("Notepad", "C:notepad.exe");
        // A backslash in the link name is accepted, so this pair is stored and the editor closes.
        tryValues("Tools\\Notepad", "C:\\Windows\\notepad.exe");
      });
      Click(database->addButton(DefinitionKind::Normal));
    });
    window.menus().definitionDatabase[0]->trigger();
    // Four refusals; the fifth attempt closed the editor.
    QCOMPARE(messages.size(), std::size_t{4});
    QVERIFY2(messages[0].starts_with("LinkName: \"Note:pad\" holds \":\""), messages[0].c_str());
    QVERIFY2(messages[1].starts_with("LinkName: \"NUL\" is a device name"), messages[1].c_str());
    QVERIFY2(messages[2].starts_with("LinkName: \"Notepad.\" ends in a dot"), messages[2].c_str());
    QVERIFY2(messages[3].starts_with("TargetFileName: \"C:notepad.exe\""), messages[3].c_str());
    const tables::Table& normal = window.definitions().TableOf(DefinitionKind::Normal);
    QCOMPARE(normal.RecordCount(), std::size_t{1});
    QCOMPARE(normal.TextAt(0, defs::kLinkName), std::string("Tools\\Notepad"));
  }

  void directoryCopyNeedsAnExistingFolder() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    DefinitionEditor* editor = database->editor(DefinitionKind::DirectoryCopy);
    const QString links = QString::fromStdString((fixture.temp.path() / "links").string());
    std::filesystem::create_directories(links.toStdString());
    // The seam is primed so the folder dialog opened by Browse answers with `links`.
    fixture.seams->File(links);
    std::vector<std::string> messages;
    WhenOpen(database, [&] {
      WhenOpen(editor, [&] {
        editor->edit(defs::kShortCutName)->setText(QStringLiteral("Tools"));
        // The first click is refused because the source directory is still empty.
        Click(editor->addUpdateButton());
        editor->edit(defs::kSourceDirectory)->setText(links + QStringLiteral("/missing"));
        Click(editor->addUpdateButton());
        // The messages are taken before Browse, so only the two refusals are compared.
        messages = fixture.seams->Messages();
        Click(editor->browseButton());  // the folder dialog answers `links`
        Click(editor->addUpdateButton());
      });
      Click(database->addButton(DefinitionKind::DirectoryCopy));
    });
    // `Open` takes the kind directly, here instead of the menu.
    database->Open(DefinitionKind::DirectoryCopy);
    QCOMPARE(messages, (std::vector<std::string>{"Empty source directory not allowed",
                                                 "Source directory not found"}));
    // The stored source directory is exactly the path the folder dialog returned.
    QCOMPARE(
        window.definitions().TableOf(DefinitionKind::DirectoryCopy).TextAt(0, "SourceDirectory"),
        links.toStdString());
  }

  void deletingAsksAndTheLastDeleteDisablesTheCommands() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    tables::Table& files = window.definitions().TableOf(DefinitionKind::FileCopy);
    // The FileCopy table is given one row, "Only", before the window opens.
    defs::DefinitionValues values = defs::NewDefinitionValues(DefinitionKind::FileCopy);
    values[std::string(defs::kShortCutName)] = "Only";
    defs::StoreDefinitionValues(files, defs::EditorMode::Add, values);
    WhenOpen(database, [&] {
      // The second menu entry opens the database on the FileCopy page.
      QCOMPARE(database->pages()->currentWidget()->objectName(), QStringLiteral("FileCopy"));
      QTableView* grid = database->grid(DefinitionKind::FileCopy);
      fixture.seams->Answer(ModalResult::No);
      // With the seam answering No, Delete asks but keeps the row.
      QTest::keyClick(grid, Qt::Key_Delete);
      QCOMPARE(files.RecordCount(), std::size_t{1});
      fixture.seams->Answer(ModalResult::Yes);
      QTest::keyClick(grid, Qt::Key_Delete);
      QCOMPARE(files.RecordCount(), std::size_t{0});
      QVERIFY(!database->editButton(DefinitionKind::FileCopy)->isEnabled());
      QVERIFY(!database->deleteButton(DefinitionKind::FileCopy)->isEnabled());
      QMenu* menu = database->popupMenu(DefinitionKind::FileCopy);
      // The popup is never shown, so `aboutToShow` is emitted by hand to refresh the states of its
      // actions.
      emit menu->aboutToShow();
      // With the table empty, only the first popup action stays enabled.
      QVERIFY(menu->actions().at(0)->isEnabled());
      QVERIFY(!menu->actions().at(1)->isEnabled());
      QVERIFY(!menu->actions().at(2)->isEnabled());
    });
    window.menus().definitionDatabase[1]->trigger();
    QCOMPARE(fixture.seams->Messages(),
             (std::vector<std::string>{"Are you sure you want to delete selected item?\r",
                                       "Are you sure you want to delete selected item?\r"}));
    // The checks expect the first recorded request to be of the Information type.
    QCOMPARE(fixture.seams->requests.front().type, adminlib::DialogType::Information);
  }

  void closingNeverSavesOverAFileThatFailedToLoad() {
    WindowFixture fixture;
    {
      defs::DefinitionStore store(fixture.programFolder());
      defs::StoreDefinitionValues(store.TableOf(DefinitionKind::DirectoryCopy),
                                  defs::EditorMode::Add,
                                  defs::NewDefinitionValues(DefinitionKind::DirectoryCopy));
      QVERIFY(store.SaveShortcutDefinitions());
    }
    const auto broken = defs::DefinitionFile(fixture.programFolder(), DefinitionKind::FileCopy);
    // This FileCopy file is left unreadable by the load, as the message checked below says.
    lw::test::WriteText(broken, "\"@@TABLEDEF START@@\"\r\n\"ShortCutName=Text,200\"\r\n");
    // The files are captured before opening, so any save on close would show up as a difference.
    const std::vector<std::string> before = Files(fixture.programFolder());
    MainWindow& window = fixture.Open();
    QCOMPARE(fixture.seams->requests.size(), std::size_t{1});  // the load's failure, said once
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    // The empty action just lets the window be rejected, which runs its closing path.
    WhenOpen(database, [] {});
    database->Open(DefinitionKind::Normal);
    // Closing rewrote none of the three files, and it reported that nothing was saved.
    QCOMPARE(Files(fixture.programFolder()), before);
    QVERIFY(fixture.seams->LastMessage().starts_with("The definitions were not saved.\r" +
                                                     broken.string() + " could not be read"));
  }

  void pickerListsTheSavedDefinitionsAndHandsOverTheChosenOne() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    DefinitionPicker* picker = window.definitionPicker();
    // Nothing to execute without a definition.
    picker->Prepare(DefinitionPicker::Purpose::Remove);
    QVERIFY(!picker->executeButton()->isEnabled());
    QCOMPARE(picker->executeButton()->text(), QStringLiteral("&Remove"));
    QCOMPARE(picker->header()->description(),
             QStringLiteral("Select the shortcut you want to be removed."));

    // Definitions added through the picker's database menu are reread once it closes.
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    std::optional<ShortCutChoice> picked;
    WhenOpen(picker, [&] {
      // The page check below expects index 2 to show the directory-copy page.
      picker->kinds()->setCurrentIndex(2);
      WhenOpen(database, [&] {
        // Two records are stored straight into the table while the database window is open.
        tables::Table& table = window.definitions().TableOf(DefinitionKind::DirectoryCopy);
        for (const char* name : {"First", "Second"}) {
          defs::DefinitionValues values = defs::NewDefinitionValues(DefinitionKind::DirectoryCopy);
          values[std::string(defs::kShortCutName)] = name;
          values[std::string(defs::kShellSpecialFolder)] = name[0] == 'F' ? "rsfFonts" : "rsfTasks";
          defs::StoreDefinitionValues(table, defs::EditorMode::Add, values);
        }
      });
      // The third entry of the database menu opens the database modally; once it closes, the
      // picker rereads, so the new names appear.
      picker->databaseButton()->menu()->actions().at(2)->trigger();
      QComboBox* names = picker->names(DefinitionKind::DirectoryCopy);
      QCOMPARE(picker->pages()->currentWidget()->objectName(),
               QStringLiteral("ShortCutDirectoryCopy"));
      QCOMPARE(names->count(), 2);
      // The first name is selected after the reread, so Execute is enabled.
      QCOMPARE(names->currentText(), QStringLiteral("First"));
      QVERIFY(picker->executeButton()->isEnabled());
      names->setCurrentIndex(1);
      Click(picker->executeButton());
    });
    // Pick runs the picker modally; the queued action chooses "Second" and clicks Execute.
    picked = picker->Pick(DefinitionPicker::Purpose::Create);
    QVERIFY(picked.has_value());
    QCOMPARE(picked->kind, DefinitionKind::DirectoryCopy);
    QCOMPARE(picked->name, std::string("Second"));
    QCOMPARE(picked->specialFolder, std::string("rsfTasks"));
    // The handed-over definition is a table whose row 0 is the chosen record.
    QCOMPARE(picked->definition->TextAt(0, defs::kShortCutName), std::string("Second"));

    // The picker opens on the first kind again; Close hands over nothing.
    WhenOpen(picker, [&] {
      // The kind resets to the first entry on each Pick.
      QCOMPARE(picker->kinds()->currentIndex(), 0);
      Click(picker->closeButton());
    });
    QVERIFY(!picker->Pick(DefinitionPicker::Purpose::Create).has_value());
  }

  void createFromTheExecuteMenuRunsOnTheQueue() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    // The demo definition is saved, so the picker has something to list.
    defs::StoreDefinitionValues(window.definitions().TableOf(DefinitionKind::Normal),
                                defs::EditorMode::Add, defs::DemoDefinitionValues());
    QVERIFY(window.definitions().SaveShortcutDefinitions());
    // A queue row names the lab machine that the create runs against.
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    QMenu* menu = window.queuePage()->executeMenu();
    // The execute menu's actions are refreshed only when it is about to show, so this is emitted
    // first.
    emit menu->aboutToShow();
    QCOMPARE(menu->actions().size(), 4);  // create, remove, a separator, the dry run
    DefinitionPicker* picker = window.definitionPicker();
    // The picker opens on the first kind and name, the saved demo, and Execute picks it.
    WhenOpen(picker, [picker] { Click(picker->executeButton()); });
    // Create switches the right side to the results page and runs in the background.
    menu->actions().at(0)->trigger();
    QCOMPARE(window.rightPages()->currentWidget(), window.resultsPage());
    // The run is polled for up to 20 seconds until processing ends.
    QTRY_VERIFY_WITH_TIMEOUT(!window.runController().ProcessingActive(), 20000);
    QCOMPARE(window.failedComputers().RecordCount(), std::size_t{0});
    // No machine failed, and the status queue received rows.
    QVERIFY(window.statusQueue().RecordCount() > 0);
  }

  void aFileCopySourceChosenWithBrowseIsCopiedToTheMachines() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    // The file dialog browses this computer: the chosen link is a host file.
    const std::filesystem::path source = fixture.temp.path() / "links" / "Ledger.lnk";
    std::filesystem::create_directories(source.parent_path());
    lw::test::WriteText(source, "link bytes");
    DefinitionDatabaseWindow* database = window.definitionDatabase();
    DefinitionEditor* editor = database->editor(DefinitionKind::FileCopy);
    // The seam is primed so Browse's file dialog answers with the host file.
    fixture.seams->File(QString::fromStdString(source.string()));
    WhenOpen(database, [&] {
      WhenOpen(editor, [&] {
        editor->edit(defs::kShortCutName)->setText(QStringLiteral("Ledger"));
        // The final check expects this location to put the copy under the machine's C\WINDOWS
        // folder in the lab.
        editor->location()->setCurrentText(QStringLiteral("rsfWindows"));
        Click(editor->browseButton());
        Click(editor->addUpdateButton());
      });
      Click(database->addButton(DefinitionKind::FileCopy));
    });
    // The definition is saved explicitly after the window closes, so the run reads it from disk.
    window.menus().definitionDatabase[1]->trigger();
    QVERIFY(window.definitions().SaveShortcutDefinitions());

    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    QMenu* menu = window.queuePage()->executeMenu();
    emit menu->aboutToShow();
    DefinitionPicker* picker = window.definitionPicker();
    WhenOpen(picker, [picker] {
      // Kind index 1 picks the file-copy page, whose only name is "Ledger".
      picker->kinds()->setCurrentIndex(1);
      Click(picker->executeButton());
    });
    menu->actions().at(0)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window.runController().ProcessingActive(), 20000);
    QCOMPARE(window.failedComputers().RecordCount(), std::size_t{0});
    const std::filesystem::path copied = fixture.lab / "XP01" / "C" / "WINDOWS" / "Ledger.lnk";
    QVERIFY2(std::filesystem::exists(copied), copied.string().c_str());
    QCOMPARE(lw::test::ReadText(copied), std::string("link bytes"));

    // A source that is gone fails with the system's reason in its row.
    std::filesystem::remove(source);
    // The source and the earlier copy are removed, so the second run can only fail.
    std::filesystem::remove(copied);
    WhenOpen(picker, [picker] {
      picker->kinds()->setCurrentIndex(1);
      Click(picker->executeButton());
    });
    // The menu is refreshed again before the second trigger.
    emit menu->aboutToShow();
    menu->actions().at(0)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window.runController().ProcessingActive(), 20000);
    QCOMPARE(window.failedComputers().RecordCount(), std::size_t{1});
    const std::string reason = window.failedComputers().TextAt(0, "FailReason");
    // The reason starts with the definition's prefix and carries the system's own text.
    QVERIFY2(reason.find("Failed to Create File Shortcut - Ledger - ") == 0, reason.c_str());
    QVERIFY2(reason.find("cannot find") != std::string::npos, reason.c_str());
  }
};

}  // namespace
}  // namespace lw::app::ui::test

// QTEST_MAIN supplies `main`, and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(lw::app::ui::test::DefinitionWindowsTest)
#include "DefinitionWindowsTest.moc"
