// What the window tells of a run: the change of each machine in every view, a cancelled run's
// unfinished machines, the summary's filter bar, Re-Apply's question, the detailed results'
// grouping, sorting and menu, and what stays reachable on a small screen.
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <set>

#include "app/results/PreviousRun.h"
#include "gui/window/ResultsPage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/results/FailedComputersArea.h"
#include "gui/window/run/RunCommands.h"
#include "tests/gui/window/RunFixture.h"

namespace lw::app::ui::test {
namespace {

using adminlib::ModalResult;

// Captions as the execute menu shows them, ampersands included, because Pick compares texts
// exactly.
constexpr const char* kCreate = "&Create ShortCut on Selected Machines";
constexpr const char* kRemove = "&Remove ShortCut from Selected Machines";

/// The rows of a table as (machine, field) pairs.
std::multiset<std::pair<std::string, std::string>> Rows(const tables::Table& table,
                                                        std::string_view field) {
  std::multiset<std::pair<std::string, std::string>> rows;
  // A multiset keeps duplicates. Rows(table, kMachineNameField) yields (name, name) pairs, which
  // is why tests look up {"XP01", "XP01"}.
  for (std::size_t row = 0; row < table.RecordCount(); ++row)
    rows.emplace(table.TextAt(row, kMachineNameField), table.TextAt(row, field));
  return rows;
}

/// The machines of `outcome` in the summary; -1 when it has no such count.
int CountOf(const std::vector<OutcomeCount>& counts, std::string_view outcome) {
  for (const OutcomeCount& count : counts)
    if (count.outcome == outcome) return count.machines;
  // -1 keeps a missing outcome apart from a zero count, so a QCOMPARE against 1 reports which case
  // it was.
  return -1;
}

/// The lines of the list the run filled (live with one thread, multi-tasking otherwise).
const std::vector<ListItem>& RunLines(MainWindow& window, int threads) {
  ResultsPage& results = *window.resultsPage();
  // Uses the same rule as RunFixture's liveResults setting: one thread fills the live list, more
  // threads fill the multi-tasking list.
  return (threads == 1 ? results.live() : results.multiTasking())->model()->items();
}

class RunReportWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs create and then remove twice, once with one thread and once with three. Checks that the
  // change and the link path reach the status table, the detailed grid, the run list and the
  // summary.
  void everyViewCarriesTheChangeAndAnAbsentLinkIsDone() {
    for (const int threads : {1, 3}) {
      RunFixture fixture(threads);
      MainWindow& window = fixture.Open();
      fixture.Queue({"XP01", "OFFLINE01"});
      const auto run = [&](const char* caption) {
        // A one-thread run first shows the multi-tasking advice; the queued No is its answer, so
        // the run starts.
        if (threads == 1) fixture.seams->Answer(ModalResult::No);  // the multi-tasking advice
        QVERIFY(fixture.Pick(QLatin1String(caption)));
        fixture.WaitForTheEnd();
      };
      run(kCreate);
      // The action's row says what it did and where; the machine that failed before has none.
      const tables::Table& results = window.statusQueue();
      std::string path;
      for (std::size_t row = 0; row < results.RecordCount(); ++row) {
        // Rows of any other status, such as OFFLINE01's failure, must leave the change field
        // empty.
        if (results.TextAt(row, kStatusField) != "Creating Shortcut") {
          QCOMPARE(results.TextAt(row, kChangeField), std::string());
          continue;
        }
        QCOMPARE(results.TextAt(row, kMachineNameField), std::string("XP01"));
        QCOMPARE(results.TextAt(row, kChangeField), std::string("changed"));
        // The created link's path is kept so the list line and the later absent row can be matched
        // against it.
        path = results.TextAt(row, kPathField);
      }
      // Only the UNC start and the file end are fixed; the folders between them are not checked.
      QVERIFY2(path.starts_with(R"(\\XP01\C$\)") && path.ends_with(R"(\Desktop\Notepad.lnk)"),
               path.c_str());
      const GridText shown = window.resultsPage()->detailed()->model()->ShownGrid();
      QCOMPARE(shown.headers,
               (std::vector<std::string>{"Machine", "Status", "Descriptions", "Change", "Path"}));
      const auto lineOf = [&](const std::string& machine, const std::string& change) {
        const std::vector<ListItem>& lines = RunLines(window, threads);
        // Matches lines with four sub-items (machine, text, change, path) whose change and path
        // are the given ones.
        return std::find_if(lines.begin(), lines.end(), [&](const ListItem& line) {
          return line.subItems[0] == machine && line.subItems.size() == 4 &&
                 line.subItems[2] == change && line.subItems[3] == path;
        });
      };
      QVERIFY(lineOf("XP01", "changed") != RunLines(window, threads).end());
      // A pointer rather than a reference, so it can be pointed at the summary's counts again
      // after the later runs.
      const std::vector<OutcomeCount>* counts = &window.resultsPage()->summary()->counts();
      QCOMPARE(CountOf(*counts, "Change: changed"), 1);

      // The first remove deletes the link. The second finds none and must report absent instead of
      // failing the machine.
      run(kRemove);
      run(kRemove);  // the link is gone now
      // Nothing to re-apply for XP01, which counts as done; its row of the action stays.
      QCOMPARE(Rows(window.failedComputers(), kMachineNameField).count({"XP01", "XP01"}),
               std::size_t{0});
      QVERIFY(!window.failedComputers().IsEmpty());  // OFFLINE01
      QVERIFY(
          Rows(window.statusQueue(), kStatusField).contains({"XP01", "Failed to Remove Shortcut"}));
      bool rowSaysAbsent = false;
      for (std::size_t row = 0; row < results.RecordCount(); ++row)
        rowSaysAbsent = rowSaysAbsent || (results.TextAt(row, kChangeField) == "absent" &&
                                          results.TextAt(row, kPathField) == path);
      QVERIFY(rowSaysAbsent);
      counts = &window.resultsPage()->summary()->counts();
      QCOMPARE(CountOf(*counts, "Change: absent"), 1);
      // The absent machine also counts once among the succeeded machines.
      QCOMPARE(CountOf(*counts, kSucceededOutcome), 1);
      const auto absent = lineOf("XP01", "absent");
      QVERIFY(absent != RunLines(window, threads).end());
      // Image 0 is the one succeeded lines use, so an absent link shows as a success.
      QCOMPARE(absent->imageIndex, 0);
      QVERIFY(absent->subItems[1].starts_with("absent: "));
      for (const ListItem& line : RunLines(window, threads))
        if (line.subItems[0] == "XP01") QCOMPARE(line.imageIndex, 0);
      // The list's export takes the columns.
      const GridText exported =
          (threads == 1 ? window.resultsPage()->live() : window.resultsPage()->multiTasking())
              ->model()
              ->Grid();
      // Path is the last exported column, the same order as the detailed grid's headers.
      QCOMPARE(exported.headers.back(), std::string("Path"));
    }
  }

  // In dry-run mode, a create reports what it would write and counts as "would change" without
  // failing any machine. After switching back, a real create still finds no link and reports
  // changed.
  void aDryRunSaysWhatWouldChangeAndWritesNothing() {
    RunFixture fixture(1);
    MainWindow& window = fixture.Open();
    fixture.Queue({"XP01"});
    // The line the run ends the machine with, as the runner prints it.
    const auto saysThat = [&](std::string_view start) {
      const std::vector<ListItem>& lines = RunLines(window, 1);
      return std::any_of(lines.begin(), lines.end(), [&](const ListItem& line) {
        return line.subItems.size() > 1 && line.subItems[1].starts_with(start);
      });
    };
    const QString dryRun = QStringLiteral("&Dry Run (Report What Would Change)");
    // The item toggles: this pick turns dry run on and the second pick turns it off, as DryRun()
    // confirms each time.
    QVERIFY(fixture.Pick(dryRun));
    QVERIFY(window.runCommands().DryRun());
    QVERIFY(fixture.Pick(QLatin1String(kCreate)));
    fixture.WaitForTheEnd();
    // Escaped backslashes: the text must start with the UNC share of XP01's C$ root.
    QVERIFY(saysThat("would write \\\\XP01\\C$\\"));
    QCOMPARE(CountOf(window.resultsPage()->summary()->counts(), "Change: would change"), 1);
    // A dry run leaves no failed computers behind.
    QVERIFY(window.failedComputers().IsEmpty());

    // The same create for real still finds no link: the dry run wrote nothing.
    QVERIFY(fixture.Pick(dryRun));
    QVERIFY(!window.runCommands().DryRun());
    QVERIFY(fixture.Pick(QLatin1String(kCreate)));
    fixture.WaitForTheEnd();
    // A real run's line has four sub-items with changed at index 2, the same shape as in the
    // report test above.
    const std::vector<ListItem>& lines = RunLines(window, 1);
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const ListItem& line) {
      return line.subItems.size() == 4 && line.subItems[2] == "changed";
    }));
    QCOMPARE(CountOf(window.resultsPage()->summary()->counts(), "Change: changed"), 1);
  }

  // Cancels a four-machine run with timeScale 2, softly with one thread and hard with two threads.
  // Then counts the failed-computer reasons and follows up with Re-Apply or the abandoned filter.
  void aCancelledRunListsWhatItDidNotFinish() {
    const struct {
      bool hard;
      int threads;
      std::size_t notProcessed;
      std::size_t abandoned;
    } cases[] = {{false, 1, 3, 0}, {true, 2, 2, 2}};
    for (const auto& c : cases) {
      RunFixture fixture(c.threads, 2);
      MainWindow& window = fixture.Open();
      fixture.Queue({"XP01", "XP02", "W2K01", "VISTA01"});
      if (c.threads == 1) fixture.seams->Answer(ModalResult::No);
      QVERIFY(fixture.Pick(QLatin1String(kCreate)));
      // Checked right after the pick, so the cancel arrives while every worker is busy.
      QCOMPARE(window.runController().RunningWorkers(), static_cast<std::size_t>(c.threads));
      widgets::MenuCancelPane& cancel = *window.rightStatus()->processingCancel();
      (c.hard ? cancel.terminateHard() : cancel.terminateNormal())->trigger();
      fixture.WaitForTheEnd();

      const auto reasons = Rows(window.failedComputers(), kFailReasonField);
      std::size_t notProcessed = 0;
      std::size_t abandoned = 0;
      for (const auto& [machine, reason] : reasons) {
        // Each bool adds 0 or 1, tallying the two reasons.
        notProcessed += reason == kNotProcessedReason;
        abandoned += reason == kAbandonedReason;
      }
      QCOMPARE(notProcessed, c.notProcessed);
      QCOMPARE(abandoned, c.abandoned);
      // VISTA01 is queued last, so neither case reaches it.
      QVERIFY(reasons.contains({"VISTA01", std::string(kNotProcessedReason)}));
      for (std::size_t row = 0; row < window.failedComputers().RecordCount(); ++row)
        QCOMPARE(window.failedComputers().TextAt(row, kActionField),
                 std::string(kCreateShortcutKeyword));
      const SummaryStrip& summary = *window.resultsPage()->summary();
      // In the soft case this reads "Cancelled: 3 not processed".
      const auto caption = QStringLiteral("Cancelled: %1 not processed").arg(c.notProcessed);
      QVERIFY(std::any_of(summary.buttons().begin(), summary.buttons().end(),
                          [&](const QPushButton* button) { return button->text() == caption; }));
      if (c.hard) {
        // The abandoned machines are the filter's too.
        window.resultsPage()->summary()->Select(std::string(kAbandonedReason));
        QCOMPARE(window.queuePage()->failedGrid()->model()->rowCount(),
                 static_cast<int>(c.abandoned));
        // Waits for the hard-cancelled workers to end before the fixture goes out of scope.
        window.runController().WaitForAbandonedWorkers();
        continue;
      }
      // Re-Apply finishes the job: it asks before it replaces the queue.
      auto picker = std::make_shared<ClosedPicker>();
      window.SetShortCutChooser(picker);
      fixture.seams->Clear();
      // Answers are queued in order: Yes to the replace question, then No to the advice.
      fixture.seams->Answer(ModalResult::Yes);
      fixture.seams->Answer(ModalResult::No);  // the multi-tasking advice
      window.queuePage()->failedArea()->reApplyButton()->click();
      QVERIFY(fixture.seams->Messages().front().starts_with(
          "Re-Apply replaces the 4 machines of the machine queue with the 3 failed computers."));
      QCOMPARE(Rows(window.queue(), kMachineNameField).size(), std::size_t{3});
      QVERIFY(!Rows(window.queue(), kMachineNameField).contains({"XP01", "XP01"}));
      QCOMPARE(picker->asked.size(), std::size_t{1});
    }
  }

  // Selecting a summary outcome shows a filter bar over the detailed grid and over the failed
  // area. Save List and Re-Apply then act on the filtered rows only, and Show all clears both
  // bars.
  void theFilterBarSaysWhatTheGridsShowAndTheCommandsTake() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    fixture.Queue({"XP01", "OFFLINE01", "LOCKED01", "XP02"});
    QVERIFY(fixture.Pick(QLatin1String(kCreate)));
    fixture.WaitForTheEnd();
    DetailedResultsTab& detailed = *window.resultsPage()->detailed();
    FailedComputersArea& failed = *window.queuePage()->failedArea();
    QVERIFY(detailed.filterBar()->isHidden());
    QVERIFY(failed.filterBar()->isHidden());
    std::string ping;
    for (const OutcomeCount& count : window.resultsPage()->summary()->counts())
      if (count.outcome.starts_with("Cannot Ping")) ping = count.outcome;
    QVERIFY(!ping.empty());
    window.resultsPage()->summary()->Select(ping);
    for (const FilterBar* bar : {detailed.filterBar(), failed.filterBar()}) {
      QVERIFY(!bar->isHidden());
      QVERIFY2(
          bar->text().startsWith(QStringLiteral("Showing only: ") + QString::fromStdString(ping)),
          qPrintable(bar->text()));
    }
    QVERIFY(failed.filterBar()->text().contains(QStringLiteral("Save List and Re-Apply")));

    // Save List writes the rows the bar says, and Re-Apply requeues them.
    const std::filesystem::path list = fixture.temp.path() / "shown.fcl";
    // The next file dialog returns this path.
    fixture.seams->File(QString::fromStdString(list.string()));
    failed.saveAction()->trigger();
    tables::Table saved(FailedComputersFields());
    // Reads the saved list back with the failed-computers fields, so its rows can be checked.
    saved.LoadFromFile(list, tables::LoadMode::Replace);
    QVERIFY(saved.RecordCount() >= 1);
    for (std::size_t row = 0; row < saved.RecordCount(); ++row)
      QCOMPARE(saved.TextAt(row, kMachineNameField), std::string("OFFLINE01"));
    // Fewer rows saved than exist proves the filtered view was written, not the whole table.
    QVERIFY(window.failedComputers().RecordCount() > saved.RecordCount());
    auto picker = std::make_shared<ClosedPicker>();
    window.SetShortCutChooser(picker);
    // Yes to the replace question; the closed picker then keeps the run from starting.
    fixture.seams->Answer(ModalResult::Yes);
    failed.reApplyButton()->click();
    QCOMPARE(window.queue().RecordCount(), saved.RecordCount());
    QCOMPARE(window.queue().TextAt(0, kMachineNameField), std::string("OFFLINE01"));

    // "Show all" on either bar shows everything, and both bars go.
    failed.filterBar()->showAllButton()->click();
    QVERIFY(!window.resultsPage()->summary()->selected());
    QVERIFY(detailed.filterBar()->isHidden());
    QVERIFY(failed.filterBar()->isHidden());
    // Unfiltered, the failed grid shows every failed computer.
    QCOMPARE(window.queuePage()->failedGrid()->model()->rowCount(),
             static_cast<int>(window.failedComputers().RecordCount()));
  }

  // Declining Re-Apply's confirmation changes nothing. Accepting it starts a run, which empties
  // the tables, and the earlier results and failures can still be loaded from the program folder.
  void reApplyAsksAndTheLastResultsStayLoadable() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    fixture.Queue({"XP01", "OFFLINE01"});
    QVERIFY(fixture.Pick(QLatin1String(kCreate)));
    fixture.WaitForTheEnd();
    const std::size_t results = window.statusQueue().RecordCount();
    const std::size_t failures = window.failedComputers().RecordCount();
    QVERIFY(failures > 0);
    FailedComputersArea& failed = *window.queuePage()->failedArea();

    fixture.seams->Answer(ModalResult::No);
    failed.reApplyButton()->click();
    // The last dialog shown was the confirmation, answered No.
    QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Confirmation);
    // Both queued machines stay, no run starts, and Re-Apply remains usable.
    QCOMPARE(window.queue().RecordCount(), std::size_t{2});
    QVERIFY(!window.runController().ProcessingActive());
    QVERIFY(failed.reApplyButton()->isEnabled());

    fixture.seams->Answer(ModalResult::Yes);
    failed.reApplyButton()->click();
    // No picker is set here, so Open's first-definition chooser answers and the run starts.
    QVERIFY(window.runController().ProcessingActive());
    fixture.WaitForTheEnd();
    // The run emptied the tables; the last results load from the files it kept.
    const std::filesystem::path folder = fixture.programFolder();
    tables::Table keptResults(StatusQueueFields());
    // The kept files hold exactly as many rows as the tables had before the run.
    keptResults.LoadFromFile(folder / kPreviousResultsFile, tables::LoadMode::Replace);
    tables::Table keptFailed(FailedComputersFields());
    keptFailed.LoadFromFile(folder / kPreviousFailedFile, tables::LoadMode::Replace);
    QCOMPARE(keptResults.RecordCount(), results);
    QCOMPARE(keptFailed.RecordCount(), failures);
  }

  // Drives a detailed results tab directly over a table: menu enablement as rows, selection and
  // loading change, tooltips for a cut status, and grouping with sorting by a header click.
  void detailedResultsGroupSortAndOfferTheGridMenu() {
    tables::Table table(StatusQueueFields());
    DetailedResultsTab tab(table, {});
    tab.resize(900, 500);
    tab.show();
    const auto states = [&tab] {
      emit tab.popupMenu()->aboutToShow();
      // Order: delete, load, merge, save, add range. Each call emits aboutToShow again so the
      // states are current.
      return std::vector<bool>{tab.deleteAction()->isEnabled(), tab.loadAction()->isEnabled(),
                               tab.mergeAction()->isEnabled(), tab.saveAction()->isEnabled(),
                               tab.addRangeAction()->isEnabled()};
    };
    // With the table empty, only load and add range are on.
    QCOMPARE(states(), (std::vector<bool>{false, true, false, false, true}));
    QCOMPARE(tab.addRangeAction()->text(),
             QStringLiteral("Add IP's Address Range to Machine Queue"));
    QSignalSpy range(&tab, &DetailedResultsTab::addRangeRequested);
    tab.addRangeAction()->trigger();
    QCOMPARE(range.count(), 1);

    const std::string longStatus =
        "Cannot Unload Last User Registry Hive - " + std::string(60, 'x');
    AppendStatusRow(table, "PC-B", "Creating Shortcut", "Notepad Link", "changed", "\\\\PC-B\\a");
    AppendStatusRow(table, "PC-A", "Creating Shortcut", "Notepad Link", "unchanged", "\\\\PC-A\\a");
    AppendStatusRow(table, "PC-C", longStatus, "Access is denied");
    AppendStatusRow(table, "PC-D", "Creating Shortcut", "Notepad Link", "changed", "\\\\PC-D\\a");
    StatusGroupModel& model = *tab.model();
    model.Refresh();
    // With rows present, merge and save come on; delete still needs a selection.
    QCOMPARE(states(), (std::vector<bool>{false, true, true, true, true}));
    // The index (0,0) under group 0 is the first machine row of the first group.
    tab.grid()->selectionModel()->select(model.index(0, 0, model.index(0, 0)),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(states(), (std::vector<bool>{true, true, true, true, true}));
    tab.SetLoaderRunning(true);
    // While the loader runs, delete, load and merge are off; save and add range stay on.
    QCOMPARE(states(), (std::vector<bool>{false, false, false, true, true}));
    tab.SetLoaderRunning(false);

    // The status cut to its field shows whole in its group's tooltip and its cell's.
    const QModelIndex longGroup = model.index(0, 0);
    QVERIFY(longGroup.data().toString().startsWith(QStringLiteral("Status: Cannot Unload")));
    QCOMPARE(longGroup.data(Qt::ToolTipRole).toString(), QString::fromStdString(longStatus));
    QCOMPARE(model.index(0, StatusGroupModel::kStatus, longGroup).data(Qt::ToolTipRole).toString(),
             QString::fromStdString(longStatus));

    // Grouped by the change, then the machines in falling order by a click on their header.
    tab.groupBox()->setCurrentIndex(StatusGroupModel::kChange);
    // PC-C has no change, so it forms the none group. The changed group has PC-B and PC-D, and the
    // unchanged group has PC-A.
    QCOMPARE(model.groupCount(), 3);  // none, changed, unchanged
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Change: changed (2)"));
    QVERIFY(!tab.grid()->isColumnHidden(StatusGroupModel::kStatus));
    QHeaderView& header = *tab.grid()->header();
    const QModelIndex changed = model.index(1, 0);
    // Before sorting, PC-B leads the changed group because it was appended first.
    QCOMPARE(model.index(0, 0, changed).data().toString(), QStringLiteral("PC-B"));
    // Clicks at the horizontal middle of the Machine section, 5 pixels down inside the header.
    const int machineMiddle = header.sectionViewportPosition(StatusGroupModel::kMachine) +
                              header.sectionSize(StatusGroupModel::kMachine) / 2;
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(machineMiddle, 5));
    // If the first click gave ascending order, a second click flips it to descending.
    if (header.sortIndicatorOrder() == Qt::AscendingOrder)  // a style may start either way
      QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(machineMiddle, 5));
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    // Descending order puts PC-D before PC-B.
    QCOMPARE(model.index(0, 0, model.index(1, 0)).data().toString(), QStringLiteral("PC-D"));
    // The first shown row is still PC-C from the none group, so sorting orders machines within
    // groups, not the groups.
    QCOMPARE(model.ShownGrid().rows.front()[StatusGroupModel::kMachine], std::string("PC-C"));
  }

  // After a three-machine run in a 1024 by 768 window, every summary button must lie inside the
  // window. On the queue page, the Fail Reason column must start in view with 160 pixels of it
  // visible and room for two rows.
  void theSummaryAndTheFailReasonFitA1024By768Screen() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    window.resize(1024, 768);
    fixture.Queue({"XP01", "OFFLINE01", "LOCKED01"});
    QVERIFY(fixture.Pick(QLatin1String(kCreate)));
    fixture.WaitForTheEnd();
    QApplication::processEvents();
    // The window may not shrink below its minimum size, so both bounds are checked.
    QVERIFY(window.width() <= 1024 && window.height() <= 768);
    const SummaryStrip& summary = *window.resultsPage()->summary();
    QVERIFY(summary.isVisible());
    for (const QPushButton* button : summary.buttons()) {
      // Maps the button's origin into window coordinates so its rectangle can be compared with
      // window.rect().
      const QRect shown(button->mapTo(&window, QPoint(0, 0)), button->size());
      QVERIFY(window.rect().contains(shown));
    }
    window.ShowQueuePage();
    QApplication::processEvents();
    QTableView& grid = *window.queuePage()->failedGrid();
    // The header text is checked below, so if the column moves the test fails there first.
    const int reason = 3;  // Fail Reason
    QCOMPARE(grid.model()->headerData(reason, Qt::Horizontal).toString(),
             QStringLiteral("Fail Reason"));
    QVERIFY(grid.isVisible());
    // The header and a good part of the reason are in sight, without scrolling.
    const int left = grid.horizontalHeader()->sectionViewportPosition(reason);
    QVERIFY2(
        left >= 0 && left + 160 <= grid.viewport()->width(),
        qPrintable(
            QStringLiteral("Fail Reason at %1 of %2").arg(left).arg(grid.viewport()->width())));
    // At least two default row heights of the failed grid stay visible.
    QVERIFY(grid.viewport()->height() >= grid.verticalHeader()->defaultSectionSize() * 2);
  }
};

}  // namespace
}  // namespace lw::app::ui::test

QTEST_MAIN(lw::app::ui::test::RunReportWindowTest)
#include "RunReportWindowTest.moc"
