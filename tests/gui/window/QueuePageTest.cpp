/*
 * Qt Test cases for the queue page of the main window, each on a fresh WindowFixture. They cover
 * drops from the machine tree, the execute menu's three states, address ranges from the range
 * dialog, deleting selected rows, and how the commands follow the queue and the loader. They also
 * cover saving, loading and merging queue files, exchanging those files with the command-line
 * runner through fixture.Cli, and the active-machines dialog. The helpers read the queue as
 * "DOMAIN\MACHINE" strings, select and drop tree nodes, and select grid rows. Dialog answers and
 * file names are queued on fixture.seams before the command that asks for them.
 */
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "app/cli/MachineQueue.h"
#include "app/cli/RunCli.h"
#include "gui/window/QueuePage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/TreePane.h"
#include "gui/window/dialogs/ActiveMachinesDialog.h"
#include "gui/window/dialogs/AddIpRangeDialog.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

using adminlib::ModalResult;

// This value is the third value of a machine record. Below, a record carrying it is left out of a
// drop, but it is queued by the active-machines dialog when that machine answers.
constexpr int kRed = 0x80001;

// Gives the rows in table order, each as domain, one backslash and machine, so CORP and XP01 give
// "CORP\XP01". An empty queue gives an empty vector.
std::vector<std::string> QueuedMachines(tables::Table& queue) {
  std::vector<std::string> names;
  for (std::size_t row = 0; row < queue.RecordCount(); ++row)
    names.push_back(queue.TextAt(row, kDomainNameField) + "\\" +
                    queue.TextAt(row, kMachineNameField));
  return names;
}

/// Selects the machine nodes of the tree whose captions are given and drops them onto the queue.
bool DropOnQueue(MainWindow& window, const std::vector<std::string>& machines) {
  // Only machine nodes whose caption exactly matches a given name are picked, case included, and a
  // match in any domain counts. So "XP01" picks both CORP\XP01 and WORKGROUP\XP01, but not xp01.
  SelectTreeNodes(window, [&](const discovery::TreeNode& node) {
    return discovery::IsMachineImage(node.image) &&
           std::find(machines.begin(), machines.end(), node.caption) != machines.end();
  });
  // The helper returns whatever DropTreeSelection returns for the selection just made.
  return DropTreeSelection(window);
}

// The selection is cleared first, so only the listed rows end up selected, each as a whole row.
void SelectQueueRows(MainWindow& window, const std::vector<int>& rows) {
  QTableView* grid = window.queuePage()->grid();
  grid->clearSelection();
  for (int row : rows)
    grid->selectionModel()->select(grid->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

class QueuePageTest : public QObject {
  Q_OBJECT

 private slots:
  // The tree holds two names that differ only by case, a record with kRed, and XP01 in a second
  // domain. Dropping the three names queues three machines, leaves out OFFLINE01, and hides the
  // notice.
  void dropQueuesNewReachableMachinesOnce() {
    WindowFixture fixture;
    WindowFixture::WriteMachineFile(fixture.machineFile(), {{"CORP", "XP01", 1},
                                                            {"CORP", "xp01", 1},
                                                            {"CORP", "OFFLINE01", kRed},
                                                            {"WORKGROUP", "XP01", 1}});
    MainWindow& window = fixture.Open();
    QueueGrid* grid = window.queuePage()->grid();
    QVERIFY(grid->notice()->isVisible());
    // The notice lets a drop through to the grid under it.
    QCOMPARE(grid->viewport()->childAt(grid->notice()->geometry().center()), nullptr);
    QVERIFY(DropOnQueue(window, {"XP01", "xp01", "OFFLINE01"}));
    // In the tree's order: names equal but for case, lower case first.
    QCOMPARE(QueuedMachines(window.queue()),
             (std::vector<std::string>{"CORP\\xp01", "CORP\\XP01", "WORKGROUP\\XP01"}));
    QVERIFY(!grid->notice()->isVisible());
    QCOMPARE(window.rightStatus()->queued()->text(), QStringLiteral("Queued: 3"));
    // Dropping an already queued machine still reports success but adds no row.
    QVERIFY(DropOnQueue(window, {"XP01"}));  // already queued: nothing new
    QCOMPARE(window.queue().RecordCount(), std::size_t{3});
  }

  // Data carrying the tree's mime type, but not coming from a drag the tree started, is refused as
  // soon as the drag enters.
  void dropFromAnywhereElseIsRefused() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QMimeData mime;
    mime.setData(QString::fromLatin1(kMachineTreeMimeType), QByteArray("forged"));
    QWidget* target = window.queuePage()->grid()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(!enter.isAccepted());
  }

  // The shown lambda emits aboutToShow so the menu rebuilds itself, then lists the visible
  // non-separator texts. An empty queue gives one notice, a queue without definitions gives a
  // notice and three add commands, and any definition gives the three run commands.
  void executeMenuHasThreeStates() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QMenu* menu = window.queuePage()->executeMenu();
    const auto shown = [menu] {
      emit menu->aboutToShow();
      QStringList texts;
      for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible()) texts << action->text();
      return texts;
    };
    QCOMPARE(shown(), QStringList{QStringLiteral(
                          "NO COMPUTERS IN MACHINE QUEUE, PLEASE DRAG/DROP ONE OR MORE FROM "
                          "MACHINE TREE")});
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    QCOMPARE(shown(), (QStringList{QStringLiteral("NO SHORTCUTS AVAILABLE (SELECT BELOW TO ADD)"),
                                   QStringLiteral("Add &Normal ShortCut"),
                                   QStringLiteral("Add File Copy ShortCut"),
                                   QStringLiteral("Add Directory Copy ShortCut")}));
    // One definition of any kind is enough.
    tables::Table& copies = window.definitions().TableOf(definitions::DefinitionKind::FileCopy);
    // One appended file-copy definition with a name is enough to reach the third state.
    copies.Append();
    copies.FieldByName(definitions::kShortCutName).SetAsString("Report");
    QCOMPARE(shown(), (QStringList{QStringLiteral("&Create ShortCut on Selected Machines"),
                                   QStringLiteral("&Remove ShortCut from Selected Machines"),
                                   QStringLiteral("&Dry Run (Report What Would Change)")}));
  }

  void addressRangeAppendsEveryAddress() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    AddIpRangeDialog* dialog = window.addIpRangeDialog();
    QTimer::singleShot(0, dialog, [dialog] {
      QTest::keyClicks(dialog->ipFrom(), "10.0.0.254");
      QTest::keyClicks(dialog->ipTo(), "10.0.1.1");
      dialog->domain()->clear();
      QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    });
    window.queuePage()->addRangeAction()->trigger();
    QCOMPARE(QueuedMachines(window.queue()),
             (std::vector<std::string>{"DOMAIN\\10.0.0.254", "DOMAIN\\10.0.0.255",
                                       "DOMAIN\\10.0.1.0", "DOMAIN\\10.0.1.1"}));
    QCOMPARE(window.queue().TextAt(0, kProviderNameField),
             std::string("Microsoft Windows Network"));
    QCOMPARE(window.rightPages()->currentWidget(), window.queuePage());
    QCOMPARE(window.rightStatus()->queued()->text(), QStringLiteral("Queued: 4"));
  }

  void refusedRangesLeaveTheQueueAlone() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    AddIpRangeDialog* dialog = window.addIpRangeDialog();
    dialog->emptyQueue()->setChecked(true);
    const struct {
      const char* from;
      const char* to;
      const char* message;
    } cases[] = {
        {"", "10.0.0.1", "Not a valid Range!"},
        {"10.0.0.0", "10.1.0.0", "The range 10.0.0.0 to 10.1.0.0 holds more than 65536 addresses."},
        {"10.0.0.300", "10.0.1.1", "\"10.0.0.300\" is not an IPv4 address."},
        // Reversed: refused and said, rather than emptying the queue for nothing.
        {"10.0.0.9", "10.0.0.1",
         "The range 10.0.0.9 to 10.0.0.1 is reversed: the first address comes after the last."}};
    // Here the dialog is not run modally: the fields are set and Add is clicked directly, and the
    // message comes back through the seams.
    for (const auto& c : cases) {
      dialog->ipFrom()->setText(QString::fromLatin1(c.from));
      dialog->ipTo()->setText(QString::fromLatin1(c.to));
      QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
      QCOMPARE(fixture.seams->LastMessage(), std::string(c.message));
      QCOMPARE(window.queue().RecordCount(), std::size_t{1});
    }
  }

  // Refresh lets the grid model see the appended rows. Rows 0 and 2 (A and C) are selected. A No
  // answer to "Delete Records" keeps all three rows, and a Yes with the Delete key leaves only B.
  void deleteAsksAndRemovesTheSelectedRows() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    for (const char* machine : {"A", "B", "C"})
      AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", machine);
    window.queuePage()->model()->Refresh();
    QVERIFY(!window.queuePage()->deleteAction()->isEnabled());  // nothing selected
    SelectQueueRows(window, {0, 2});
    QVERIFY(window.queuePage()->deleteAction()->isEnabled());
    fixture.seams->Answer(ModalResult::No);
    window.queuePage()->deleteAction()->trigger();
    QCOMPARE(fixture.seams->requests.back().caption, std::string("Delete Records"));
    QCOMPARE(window.queue().RecordCount(), std::size_t{3});
    fixture.seams->Answer(ModalResult::Yes);
    // The grid must have focus for the Delete key to reach it.
    window.queuePage()->grid()->setFocus();
    QTest::keyClick(window.queuePage()->grid(), Qt::Key_Delete);
    QCOMPARE(QueuedMachines(window.queue()), std::vector<std::string>{"CORP\\B"});
    QCOMPARE(window.rightStatus()->queued()->text(), QStringLiteral("Queued: 1"));
  }

  // Load is enabled on an empty queue, while merge and save need rows. While a loader runs, load
  // and merge turn off, save stays on, and close is refused with the same text as during a run.
  void commandStatesFollowTheQueueAndTheLoader() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QueuePage* page = window.queuePage();
    QVERIFY(page->loadAction()->isEnabled());
    QVERIFY(!page->mergeAction()->isEnabled());
    QVERIFY(!page->saveAction()->isEnabled());
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    page->model()->Refresh();
    QVERIFY(page->mergeAction()->isEnabled());
    QVERIFY(page->saveAction()->isEnabled());
    window.SetLoaderRunning(true);
    QVERIFY(!page->loadAction()->isEnabled());
    QVERIFY(!page->mergeAction()->isEnabled());
    QVERIFY(page->saveAction()->isEnabled());
    QVERIFY(!window.close());  // a loader runs
    QCOMPARE(fixture.seams->LastMessage(), std::string(kCloseRefusedText));
    // The loader flag is cleared again before the fixture goes away.
    window.SetLoaderRunning(false);
  }

  // The file name is given without a suffix, and the save adds the mdf default, writing queue.mdf.
  void saveLoadAndMergeQueueFiles() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QueuePage* page = window.queuePage();
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "VISTA01");
    page->model()->Refresh();
    const QString saved = QString::fromStdString((fixture.temp.path() / "queue").string());
    fixture.seams->File(saved);
    page->saveAction()->trigger();
    QCOMPARE(fixture.seams->fileRequests.size(), std::size_t{1});
    QCOMPARE(fixture.seams->fileRequests.back().defaultSuffix, QStringLiteral("mdf"));
    QVERIFY(std::filesystem::exists(fixture.temp.path() / "queue.mdf"));

    // Merge appends; a bad file leaves the queue as it was and says why.
    fixture.seams->File(saved + ".mdf");
    page->mergeAction()->trigger();
    // Merging the two saved rows into a queue that already holds them appends them again, giving
    // four rows.
    QCOMPARE(window.queue().RecordCount(), std::size_t{4});
    const std::filesystem::path bad = fixture.temp.path() / "bad.mdf";
    lw::test::WriteText(bad, "LWTABLE");
    // Merge and load of the bad file each keep the four rows and log an Error. A Yes is queued
    // each time for the question that load asks first.
    for (QAction* command : {page->mergeAction(), page->loadAction()}) {
      fixture.seams->File(QString::fromStdString(bad.string()));
      fixture.seams->Answer(ModalResult::Yes);  // the load's question
      command->trigger();
      QCOMPARE(window.queue().RecordCount(), std::size_t{4});
      QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Error);
    }
    // Declining the load's question changes nothing.
    fixture.seams->File(saved + ".mdf");
    fixture.seams->Answer(ModalResult::No);
    page->loadAction()->trigger();
    QCOMPARE(window.queue().RecordCount(), std::size_t{4});
    QCOMPARE(fixture.seams->requests.back().caption, std::string("Load Data From File"));
    fixture.seams->File(saved + ".mdf");
    fixture.seams->Answer(ModalResult::Yes);
    // After a Yes, load replaces the queue with the two saved rows.
    page->loadAction()->trigger();
    QCOMPARE(QueuedMachines(window.queue()),
             (std::vector<std::string>{"CORP\\XP01", "CORP\\VISTA01"}));
    QCOMPARE(window.rightStatus()->queued()->text(), QStringLiteral("Queued: 2"));
  }

  void aFileOfAnotherKindIsNotTakenAsAQueue() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    QueuePage* page = window.queuePage();
    AppendQueueRow(window.queue(), "Microsoft Windows Network", "CORP", "XP01");
    page->model()->Refresh();
    // Shaped like the credentials file: it shares DomainName with the queue, but no machine.
    const std::filesystem::path credentials = fixture.temp.path() / "AlternateCredentials.acr";
    {
      // Each field is given as name, type and size.
      tables::Table stored({{"ID", tables::FieldType::AutoInc, 0},
                            {"DomainName", tables::FieldType::String, 60},
                            {"UserName", tables::FieldType::String, 60}});
      stored.Append();
      stored.FieldByName("DomainName").SetAsString("CORP");
      stored.SaveToFile(credentials);
    }
    // Load and merge both refuse a table that has DomainName but no machine column, naming the
    // file in an Error message.
    for (QAction* command : {page->loadAction(), page->mergeAction()}) {
      fixture.seams->File(QString::fromStdString(credentials.string()));
      fixture.seams->Answer(ModalResult::Yes);  // the load's question
      command->trigger();
      QCOMPARE(QueuedMachines(window.queue()), std::vector<std::string>{"CORP\\XP01"});
      QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Error);
      QVERIFY2(
          fixture.seams->LastMessage().find("is not a machine queue file") != std::string::npos,
          fixture.seams->LastMessage().c_str());
    }
    // The runner says the same and runs nothing.
    QCOMPARE(fixture.Cli({"definitions", "add", "--demo"}).first, 0);
    const auto [code, output] = fixture.Cli(
        {"create", "--queue", credentials.string(), "--definition", "Notepad Link", "--dry-run"});
    QCOMPARE(code, 2);
    QVERIFY2(output.find("is not a machine queue file") != std::string::npos, output.c_str());
  }

  // A queue written by the runner's queue add command loads in the window. The window's saved
  // queue then runs with the runner's create command, which exits 0 and names VISTA01 in its
  // output.
  void queueFilesPassBetweenTheWindowAndTheRunner() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    const auto cli = [&fixture](std::vector<std::string> args) { return fixture.Cli(args); };
    // The runner's queue opens in the window.
    const std::filesystem::path written = fixture.temp.path() / "runner.mdf";
    QCOMPARE(cli({"queue", "add", "--out", written.string(), "CORP\\XP01", "CORP\\VISTA01"}).first,
             0);
    fixture.seams->File(QString::fromStdString(written.string()));
    window.queuePage()->loadAction()->trigger();
    QCOMPARE(QueuedMachines(window.queue()),
             (std::vector<std::string>{"CORP\\XP01", "CORP\\VISTA01"}));
    // The window's queue runs unchanged with the runner.
    const std::filesystem::path saved = fixture.temp.path() / "window.mdf";
    fixture.seams->File(QString::fromStdString(saved.string()));
    window.queuePage()->saveAction()->trigger();
    QCOMPARE(cli({"definitions", "add", "--demo"}).first, 0);
    const auto [code, output] =
        cli({"create", "--queue", saved.string(), "--definition", "Notepad Link"});
    QVERIFY2(code == 0, output.c_str());
    QVERIFY(output.find("VISTA01") != std::string::npos);
  }

  void activeMachinesAddsWhatAnswersEvenWhenRed() {
    WindowFixture fixture;
    WindowFixture::WriteMachineFile(fixture.machineFile(),
                                    {{"CORP", "XP01", kRed}, {"CORP", "OFFLINE01", 1}});
    {
      auto context = fixture.Context();
      const std::string stored = "7000";
      // The string is stored as an Sz value under the user preferences key before the window
      // opens.
      platform::RegData data{platform::RegType::Sz, {stored.begin(), stored.end()}};
      context.platform->preferences->SetValue(kUserPrefsKey, kPingTimeoutValue, data);
    }
    MainWindow& window = fixture.Open();
    // Every machine node is selected, so both tree machines are offered to the dialog.
    SelectTreeNodes(window, [](const discovery::TreeNode& node) {
      return discovery::IsMachineImage(node.image);
    });
    bool checked = false;
    // The dialog is modal, so these steps are posted on the window and first wait until the active
    // modal widget is the active-machines dialog.
    QTimer::singleShot(0, &window, [&checked] {
      ActiveMachinesDialog* dialog = nullptr;
      QTRY_VERIFY(
          (dialog = QApplication::activeModalWidget()
                        ? qobject_cast<ActiveMachinesDialog*>(QApplication::activeModalWidget())
                        : nullptr) != nullptr);
      QCOMPARE(dialog->timeout()->value(), 5000);
      QTRY_VERIFY(dialog->pinging() || dialog->okButton()->isEnabled());
      // While a ping runs, Cancel is disabled and reject does not close the dialog.
      if (dialog->pinging()) {
        QVERIFY(!dialog->cancelButton()->isEnabled());
        dialog->reject();  // cannot close under a running ping
        QVERIFY(dialog->isVisible());
      }
      QTRY_VERIFY_WITH_TIMEOUT(!dialog->pinging(), 15000);
      QCOMPARE(dialog->pingButton()->text(), QStringLiteral("Ping again..."));
      QVERIFY(dialog->okButton()->isEnabled());
      // Setting checked lets the outer test prove the posted steps ran to their end before OK was
      // clicked.
      checked = true;
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // The trigger returns only after the dialog closes. Only XP01, which carries kRed, is then
    // queued.
    window.treePane()->addActiveMachinesAction()->trigger();
    QVERIFY(checked);
    QCOMPARE(QueuedMachines(window.queue()), std::vector<std::string>{"CORP\\XP01"});
  }
};

}  // namespace
}  // namespace lw::app::ui::test

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class lives in this
// source file.
QTEST_MAIN(lw::app::ui::test::QueuePageTest)
#include "QueuePageTest.moc"
