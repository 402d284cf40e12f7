/*
 * Drives the main window through whole runs against the lab: nine machines on three workers, one
 * thread with the live list, a hard cancel, refusals without machines or a choice, Re-Apply and
 * Clear All, and fetching variables. Also checks exports against the command-line runner and
 * outside readers. Most cases build a RunFixture, queue machines, trigger an execute-menu item and
 * wait for processing to stop before checking tables, views, menus and status bars. The last cases
 * test the grouped model, the summary strip and empty results without a run.
 */
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <algorithm>
#include <set>
#include <sstream>

#include "app/cli/RunCli.h"
#include "app/results/ListViewFile.h"
#include "gui/window/PageHeader.h"
#include "gui/window/QueuePage.h"
#include "gui/window/ResultsPage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/TreePane.h"
#include "gui/window/fetch/FetchVariablesWindow.h"
#include "gui/window/results/FailedComputersArea.h"
#include "gui/window/results/ResultExports.h"
#include "gui/window/run/RunCommands.h"
#include "gui/window/run/WindowRunView.h"
#include "platform/lab/Lab.h"
#include "tests/gui/window/RunFixture.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

using adminlib::ModalResult;

// The first three machines are the first batch the three workers take, which the caption check
// relies on.
const std::vector<std::string> kNineMachines = {
    "XP01", "VISTA01", "XP02", "OFFLINE01", "LOCKED01", "NT4SRV", "W2K01", "HOME01", "DC01"};

// Drops everything up to and including each line's first semicolon, then sorts all lines but the
// header. Two CSV files then compare regardless of row order and that first column. A line with no
// semicolon stays whole, because npos + 1 wraps to 0.
std::vector<std::string> SortedLinesWithoutId(const std::string& csv) {
  std::vector<std::string> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.substr(line.find(';') + 1));
  std::sort(lines.begin() + 1, lines.end());
  return lines;
}

// Reads to the end; any parse error leaves hasError set. Used on the HTML export too, so that file
// must also parse as XML.
bool WellFormedXml(const std::string& text) {
  QXmlStreamReader reader(QByteArray::fromStdString(text));
  while (!reader.atEnd())
    reader.readNext();
  return !reader.hasError();
}

class RunWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs create on nine machines with three workers. Checks the busy window, the peak of three
  // workers, the finished views and the summary filter.
  void nineMachinesWithThreeThreads() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    fixture.Queue(kNineMachines);
    QVERIFY(fixture.Pick(QStringLiteral("&Create ShortCut on Selected Machines")));
    RunController& run = window.runController();
    QVERIFY(run.ProcessingActive());
    QCOMPARE(run.RunningWorkers(), std::size_t{3});
    QCOMPARE(window.rightPages()->currentWidget(), window.resultsPage());
    QVERIFY(window.resultsPage()->multiTaskingResultsShown());
    QVERIFY(!window.resultsPage()->liveResultsShown());
    // During the run, settings, execute and the failed grid are disabled, and the cancel button is
    // shown.
    QVERIFY(!window.menus().settings->menuAction()->isEnabled());
    QVERIFY(!window.queuePage()->executeButton()->isEnabled());
    QVERIFY(!window.queuePage()->failedArea()->grid()->isEnabled());
    QVERIFY(window.rightStatus()->processingCancel()->showButton());
    const QList<QToolBar*> treeBars = window.treePane()->findChildren<QToolBar*>();
    QVERIFY(!treeBars.isEmpty());
    // Only buttons whose parent is one of the tree's toolbars are checked.
    for (QToolButton* button : window.treePane()->findChildren<QToolButton*>())
      if (treeBars.contains(button->parentWidget())) QVERIFY(!button->isEnabled());
    const StatusGroupModel& grouped = *window.resultsPage()->detailed()->model();
    // Taken after the start, so a regroup of the emptied table is counted at most once below.
    const int regroupedAtStart = grouped.rebuildCount();
    std::size_t most = 0;
    // Samples the worker count every millisecond; the peak must reach three and no more.
    while (run.ProcessingActive()) {
      most = std::max(most, run.RunningWorkers());
      QTest::qWait(1);
    }
    QCOMPARE(most, std::size_t{3});
    QApplication::processEvents();
    // The label's spelling is checked exactly as the window shows it.
    QVERIFY(window.runView().lastProcessingLabel().ends_with(" - 9 of 9"));
    QVERIFY(window.runView().lastProcessingLabel().starts_with("Successfull Processing: "));
    QCOMPARE(window.resultsPage()->tabs()->currentWidget(), window.resultsPage()->detailed());
    QCOMPARE(window.resultsPage()->multiTasking()->model()->items().size(), std::size_t{9});
    QVERIFY(window.resultsPage()->multiTasking()->processingLabel()->text().isEmpty());
    // A machine that went well shows its worker's caption: the first three workers carry the
    // first batch's, their replacements the other.
    std::set<std::string> captions;
    for (const ListItem& line : window.resultsPage()->multiTasking()->model()->items()) {
      // Only succeeded lines (image 0) carry a worker's finished caption.
      if (line.imageIndex != 0) continue;
      const auto firstBatch = kNineMachines.begin() + 3;
      const bool first =
          std::find(kNineMachines.begin(), firstBatch, line.subItems[0]) != firstBatch;
      // The two captions differ only in the case of "ShortCut".
      QCOMPARE(line.subItems[1], std::string(first ? "Creating ShortCut - Finished"
                                                   : "Creating Shortcut - Finished"));
      captions.insert(line.subItems[1]);
    }
    QCOMPARE(captions.size(), std::size_t{2});
    QVERIFY(window.menus().settings->menuAction()->isEnabled());
    for (QToolBar* bar : treeBars)
      QVERIFY(bar->isEnabled());
    // The results came in place, with at most the regrouping of the emptied table at the start,
    // in the order a grouping of the whole table gives.
    QVERIFY(grouped.rebuildCount() - regroupedAtStart <= 1);
    // A fresh model grouped over the whole status table gives the reference order.
    QCOMPARE(grouped.ShownGrid().rows, StatusGroupModel(window.statusQueue()).ShownGrid().rows);
    QVERIFY(!window.rightStatus()->processingCancel()->showButton());
    QVERIFY(window.queuePage()->failedArea()->reApplyButton()->isEnabled());
    QCOMPARE(window.rightStatus()->results()->text(),
             QStringLiteral("Results: %1").arg(window.statusQueue().RecordCount()));
    QCOMPARE(window.bottomStatus()->message()->text(), QString());
    // Every machine once in the summary, and a reason filters both grids to its machines.
    const std::vector<OutcomeCount> counts = window.resultsPage()->summary()->counts();
    int machines = 0;
    for (const OutcomeCount& count : counts)
      if (!count.change) machines += count.machines;  // the changes are counted beside
    QCOMPARE(machines, 9);
    // Succeeded is listed first.
    QCOMPARE(counts.front().outcome, std::string(kSucceededOutcome));
    const auto ping = std::find_if(counts.begin(), counts.end(), [](const OutcomeCount& count) {
      return count.outcome.starts_with("Cannot Ping Machine");
    });
    QVERIFY(ping != counts.end());
    window.resultsPage()->summary()->Select(ping->outcome);
    const GridText shown = window.resultsPage()->detailed()->model()->ShownGrid();
    QVERIFY(!shown.rows.empty());
    for (const auto& row : shown.rows)
      QCOMPARE(row[0], std::string("OFFLINE01"));
    // Under the ping filter, the failed grid has OFFLINE01's single row.
    QCOMPARE(window.queuePage()->failedGrid()->model()->rowCount(), 1);
    // nullopt clears the selection, and the failed grid shows all rows again.
    window.resultsPage()->summary()->Select(std::nullopt);
    QCOMPARE(window.queuePage()->failedGrid()->model()->rowCount(),
             static_cast<int>(window.failedComputers().RecordCount()));
  }

  // With one thread, the run first asks about multi-tasking, shows the live tab and a busy
  // message, and ends with a success line for XP01 and a failure image for OFFLINE01.
  void oneThreadShowsTheLiveListAndItsTexts() {
    RunFixture fixture(1);
    MainWindow& window = fixture.Open();
    fixture.Queue({"XP01", "OFFLINE01"});
    fixture.seams->Answer(ModalResult::No);  // the multi-tasking advice
    QVERIFY(fixture.Pick(QStringLiteral("&Create ShortCut on Selected Machines")));
    QVERIFY(
        fixture.seams->LastMessage().starts_with("Currently the program is set to one thread."));
    QCOMPARE(window.bottomStatus()->message()->text(),
             QStringLiteral("Creating Shortcut Action, please be patient!"));
    ResultListTab& live = *window.resultsPage()->live();
    QCOMPARE(live.header()->title(), QStringLiteral("Live Results of Shortcut actions"));
    QVERIFY(window.resultsPage()->liveResultsShown());
    QVERIFY(!window.resultsPage()->multiTaskingResultsShown());
    QCOMPARE(window.resultsPage()->tabs()->currentWidget(), &live);
    QCOMPARE(window.runController().RunningWorkers(), std::size_t{1});
    fixture.WaitForTheEnd();
    const std::vector<ListItem>& lines = live.model()->items();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const ListItem& line) {
      return line.subItems[0] == "XP01" && line.imageIndex == 0 &&
             line.subItems[1] == "Creating Shortcut Successfully - Notepad Link";
    }));
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const ListItem& line) {
      return line.subItems[0] == "OFFLINE01" && line.imageIndex == 1;
    }));
  }

  // With timeScale 2 and three workers, a hard cancel is triggered once a VISTA01 user hive is
  // seen mounted. It must stop processing at once and leave each recorded machine in exactly one
  // of succeeded or not succeeded.
  void hardCancelEndsTheRunAtOnce() {
    RunFixture fixture(3, 2);
    MainWindow& window = fixture.Open();
    fixture.Queue({"VISTA01", "XP01", "W2K01", "XP02"});
    QVERIFY(fixture.Pick(QStringLiteral("&Create ShortCut on Selected Machines")));
    platform::lab::Lab& lab = *window.context().platform->lab;
    // True while any of VISTA01's hives in the lab starts with S-1-5-21-.
    const auto mounted = [&lab] {
      for (const std::string& hive : lab.UserHives("VISTA01"))
        if (hive.starts_with("S-1-5-21-")) return true;
      return false;
    };
    // As long as the run goes on, VISTA01 is still to come: the ceiling only stops a run that
    // hangs, however slow the host.
    bool seen = false;
    // The assignment records whether the hive was seen, so the check after the wait can tell a
    // missed hive from a run that ended.
    QTRY_VERIFY_WITH_TIMEOUT((seen = mounted()) || !window.runController().ProcessingActive(),
                             120000);
    QVERIFY2(seen, "the run ended before VISTA01's hive was mounted");
    QVERIFY(window.runController().ProcessingActive());
    window.rightStatus()->processingCancel()->terminateHard()->trigger();
    // Checked without waiting: the hard cancel must end processing before it returns.
    QVERIFY(!window.runController().ProcessingActive());
    QApplication::processEvents();
    // Every machine that left a row has an outcome, none both a success and a failure; the one
    // caught with its hive loaded did not succeed (machines may have ended before the cancel).
    ResultsPage& results = *window.resultsPage();
    std::set<std::string> succeeded;
    std::set<std::string> notSucceeded;
    for (const OutcomeCount& count : results.summary()->counts()) {
      if (count.change) continue;  // counted beside the outcomes
      for (const std::string& machine :
           results.outcomes().MachinesWith(count.outcome, window.failedComputers()))
        (count.outcome == kSucceededOutcome ? succeeded : notSucceeded).insert(machine);
    }
    for (const tables::Table* table : {&window.statusQueue(), &window.failedComputers()})
      for (std::size_t row = 0; row < table->RecordCount(); ++row) {
        const std::string machine = table->TextAt(row, "MachineName");
        // != acts as exclusive or: each row's machine is in exactly one set.
        QVERIFY(succeeded.contains(machine) != notSucceeded.contains(machine));
      }
    QVERIFY(notSucceeded.contains("VISTA01"));
    // Only the four queued machines can have outcomes.
    QVERIFY(succeeded.size() + notSucceeded.size() <= 4);
    QVERIFY(window.menus().settings->menuAction()->isEnabled());
    window.runController().WaitForAbandonedWorkers();
    // Once the abandoned workers have ended, the hive is no longer mounted.
    QVERIFY(!mounted());
  }

  // Execute with an empty queue warns and returns false. With a machine queued, a closed picker
  // leaves earlier results, failed computers and the queue as they were.
  void nothingStartsWithoutMachinesOrAChoice() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    QVERIFY(!window.runCommands().Execute(kCreateShortcutKeyword));
    QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Warning);
    QVERIFY(fixture.seams->LastMessage().starts_with("Machine queue is empty!\r\r"));
    // Closing the picker leaves results, failed computers and queue alone.
    auto picker = std::make_shared<ClosedPicker>();
    window.SetShortCutChooser(picker);
    fixture.Queue({"XP01"});
    // An earlier result and failed row that a started run would have emptied.
    AppendStatusRow(window.statusQueue(), "XP02", "Earlier", "kept");
    AppendFailedComputer(window.failedComputers(), "Microsoft Windows Network", "CORP", "XP02",
                         "Earlier", "CREATESHORTCUT");
    QVERIFY(fixture.Pick(QStringLiteral("&Remove ShortCut from Selected Machines")));
    QCOMPARE(picker->asked.size(), std::size_t{1});
    // The request carries the remove wording and the "&Remove" caption.
    QCOMPARE(picker->asked[0].bottomText,
             std::string("Select the shortcut you want to be removed."));
    QCOMPARE(picker->asked[0].executeCaption, std::string("&Remove"));
    QVERIFY(!window.runController().ProcessingActive());
    QCOMPARE(window.statusQueue().RecordCount(), std::size_t{1});
    QCOMPARE(window.failedComputers().RecordCount(), std::size_t{1});
    QCOMPARE(window.queue().RecordCount(), std::size_t{1});
  }

  // Re-Apply queues all three failed computers but asks for the first row's action,
  // REMOVESHORTCUT, though the others are CREATESHORTCUT.
  void reApplyTakesTheFirstRowsAction() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    auto picker = std::make_shared<ClosedPicker>();
    window.SetShortCutChooser(picker);
    for (const char* action : {"REMOVESHORTCUT", "CREATESHORTCUT", "CREATESHORTCUT"})
      AppendFailedComputer(window.failedComputers(), "Microsoft Windows Network", "CORP",
                           std::string("PC-") + action, "reason", action);
    // The area enables Re-Apply only after its model sees the appended rows.
    window.queuePage()->failedArea()->model()->Refresh();
    FailedComputersArea& area = *window.queuePage()->failedArea();
    QVERIFY(area.reApplyButton()->isEnabled());
    QTest::mouseClick(area.reApplyButton(), Qt::LeftButton);
    QCOMPARE(window.queue().RecordCount(), std::size_t{3});
    QCOMPARE(picker->asked.size(), std::size_t{1});
    QCOMPARE(picker->asked[0].purpose, ChooserPurpose::Remove);
    // After a closed picker the failed rows remain, so Re-Apply stays enabled.
    QVERIFY(area.reApplyButton()->isEnabled());
    // "Clear All" leaves the queue alone and disables "&Re-Apply".
    fixture.seams->Answer(ModalResult::Yes);
    area.clearAction()->trigger();
    QVERIFY(window.failedComputers().IsEmpty());
    // Lets the enablement update caused by the clear arrive before the button is read.
    QApplication::processEvents();
    QVERIFY(!area.reApplyButton()->isEnabled());
    QCOMPARE(window.queue().RecordCount(), std::size_t{3});
  }

  // Fetching variables shows the fetch window on top and fills it with 44 rows, all from XP01. The
  // rows survive closing the window, and clearing them hides both the export and clear items.
  void fetchFillsItsWindow() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    fixture.Queue({"XP01", "OFFLINE01"});
    FetchVariablesWindow& fetch = *window.fetchWindow();
    // A row from before the fetch; afterwards all 44 rows must be XP01's, so it is gone.
    fetch.AddVariableRow("OLD", "OLD", "x", "%old%");
    QVERIFY(window.runCommands().Execute(kFetchVariablesKeyword));
    QVERIFY(fetch.isVisible());
    QVERIFY(fetch.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(fetch.windowTitle(), QStringLiteral("Fetch variables"));
    fixture.WaitForTheEnd();
    // QTRY_ retries with event processing, because rows may still arrive after the run ends.
    QTRY_COMPARE(fetch.model()->rowCount(), 44);
    for (const ListItem& row : fetch.model()->items())
      QCOMPARE(row.subItems[0], std::string("XP01"));
    fetch.close();
    QVERIFY(!fetch.isVisible());
    QCOMPARE(fetch.model()->items().size(), std::size_t{44});
    emit fetch.popupMenu()->aboutToShow();
    QVERIFY(fetch.clearAction()->isVisible());
    fetch.clearAction()->trigger();
    emit fetch.popupMenu()->aboutToShow();
    QVERIFY(!fetch.exportAction()->isVisible() && !fetch.clearAction()->isVisible());
    // The failed row names the fetch action.
    QCOMPARE(window.failedComputers().TextAt(0, kActionField), std::string("FETCHVARIABLES"));
  }

  // Checks a nine-machine run's exports against the runner's files and outside readers: CSV
  // against the CLI results, HTML and XML parsed as XML, the Excel file through openpyxl, the list
  // file against the library's bytes, and printing to PDF.
  void exportsAndFilesOpenInOtherReaders() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    fixture.Queue(kNineMachines);
    QVERIFY(fixture.Pick(QStringLiteral("&Create ShortCut on Selected Machines")));
    fixture.WaitForTheEnd();
    const std::filesystem::path out = fixture.temp.path();

    // The advanced CSV export equals the runner's results file, row for row.
    DetailedResultsTab& detailed = *window.resultsPage()->detailed();
    // Sets the file answer, refreshes the export menu and triggers every item with the caption.
    const auto exportBy = [&](const QString& caption, const std::filesystem::path& file,
                              const QString& filter = {}) {
      fixture.seams->File(QString::fromStdString(file.string()), filter);
      emit detailed.exportMenu()->aboutToShow();
      for (QAction* action : detailed.exportMenu()->actions())
        if (action->text() == caption) action->trigger();
    };
    exportBy(QStringLiteral("&Export Advanced"), out / "window.csv",
             QStringLiteral("CSV, semicolon separated (*.csv)"));
    const std::filesystem::path otherLab = out / "other";
    std::filesystem::create_directories(otherLab);
    // A separate copy of the basic lab, so the runner's run leaves the window's lab untouched.
    const std::filesystem::path runnerLab = lw::test::CopyFixture("lab-basic", otherLab);
    std::vector<std::string> args = {"create",
                                     "--definition",
                                     "Notepad Link",
                                     "--results",
                                     (out / "runner.csv").string(),
                                     "--failed",
                                     (out / "runner.fcl").string()};
    for (const std::string& machine : kNineMachines)
      args.push_back((machine == "HOME01" ? "WORKGROUP\\" : "CORP\\") + machine);
    // Exit code 1 because some machines fail, as they do in the window's run.
    QCOMPARE(fixture.Cli(args, runnerLab).first, 1);  // some machines fail
    QCOMPARE(SortedLinesWithoutId(lw::test::ReadText(out / "window.csv")),
             SortedLinesWithoutId(lw::test::ReadText(out / "runner.csv")));

    // Special characters come out escaped and the files parse.
    AppendStatusRow(window.statusQueue(), "XP01", "Odd <status> & \"quotes\"", "a < b > c & d");
    detailed.model()->Refresh();
    exportBy(QStringLiteral("Export as HTML"), out / "results.html");
    exportBy(QStringLiteral("Export as XML"), out / "results.xml");
    // Given without an extension; the reader below opens results.xlsx, so the export must add it.
    exportBy(QStringLiteral("Export as EXCEL"), out / "results");
    const std::string html = lw::test::ReadText(out / "results.html");
    QVERIFY(WellFormedXml(html));
    QVERIFY(html.find("a &lt; b &gt; c &amp; d") != std::string::npos);
    QVERIFY(html.find("<caption>Summary</caption>") != std::string::npos);
    QVERIFY(WellFormedXml(lw::test::ReadText(out / "results.xml")));
    QVERIFY(lw::test::ReadText(out / "results.xml").find("a &lt; b") != std::string::npos);
    QProcess python;
    // The Debian interpreter, which the reader package installs into.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "rows=list(ws.iter_rows(values_only=True))\n"
                                 "print(rows[0]); print(len(rows)-1)\n"
                                 "print(any(r[2]=='a < b > c & d' for r in rows))"),
                  QString::fromStdString((out / "results.xlsx").string())});
    QVERIFY(python.waitForFinished(30000));
    const QString read = QString::fromUtf8(python.readAllStandardOutput());
    QVERIFY2(python.exitCode() == 0, qPrintable(QString::fromUtf8(python.readAllStandardError())));
    // The first output line is the header row printed as a Python tuple.
    QCOMPARE(read.split(QLatin1Char('\n'))[0],
             QStringLiteral("('Machine', 'Status', 'Descriptions', 'Change', 'Path')"));
    QCOMPARE(read.split(QLatin1Char('\n'))[1].toULongLong(),
             static_cast<qulonglong>(window.statusQueue().RecordCount()));
    QCOMPARE(read.split(QLatin1Char('\n'))[2], QStringLiteral("True"));

    // The multi-tasking list file is the results library's own bytes.
    ResultListTab& multi = *window.resultsPage()->multiTasking();
    fixture.seams->File(QString::fromStdString((out / "window.dat").string()));
    multi.saveAction()->trigger();
    // The library's own saver, run over the same items, gives the reference bytes.
    SaveListViewFile(out / "library.dat", multi.model()->items());
    QCOMPARE(lw::test::ReadBytes(out / "window.dat"), lw::test::ReadBytes(out / "library.dat"));
    // A save that cannot be written is shown.
    std::filesystem::create_directories(out / "taken.dat");
    fixture.seams->File(QString::fromStdString((out / "taken.dat").string()));
    fixture.seams->Clear();
    multi.saveAction()->trigger();
    QCOMPARE(fixture.seams->requests.size(), std::size_t{1});
    QCOMPARE(fixture.seams->requests.back().type, adminlib::DialogType::Error);

    // Printing to a PDF file gives a PDF.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((out / "results.pdf").string()));
    widgets::PrintGrids(detailed.Sections(), QStringLiteral("Detailed Results"), printer);
    const std::string pdf = lw::test::ReadText(out / "results.pdf");
    // A PDF starts with %PDF, and the size bound rules out an empty file.
    QVERIFY(pdf.starts_with("%PDF") && pdf.size() > 1000);
  }

  // Appends that only add groups or add rows in place are merged without a rebuild, and a
  // persistent index follows its row. Changing an existing row's status forces one rebuild.
  void groupedResultsKeepTheirPlacesAsRowsArrive() {
    tables::Table results(StatusQueueFields());
    StatusGroupModel grouped(results);
    for (const auto& [machine, status] : std::vector<std::pair<const char*, const char*>>{
             {"PC2", "Creating Shortcut"}, {"PC1", "Creating Shortcut"}, {"PC3", "Failed"}})
      AppendStatusRow(results, machine, status, "first");
    grouped.Refresh();
    const int rebuilds = grouped.rebuildCount();
    // A result of the second group, held as a selection holds it.
    const QPersistentModelIndex failed = grouped.index(0, 0, grouped.index(1, 0));
    QCOMPARE(grouped.TableRow(failed), std::optional<std::size_t>{2});
    // A new group before it, and a machine between two others.
    AppendStatusRow(results, "PC0", "Cannot Ping Machine under 3000ms", "new");
    AppendStatusRow(results, "PC1", "Creating Shortcut", "second");
    grouped.Refresh();
    QCOMPARE(grouped.rebuildCount(), rebuilds);
    QCOMPARE(failed.parent().row(), 2);
    QCOMPARE(grouped.TableRow(failed), std::optional<std::size_t>{2});
    QCOMPARE(grouped.ShownGrid().rows, StatusGroupModel(results).ShownGrid().rows);
    // The second PC1 row sits right after the first: group order, then table order.
    QCOMPARE(grouped.ShownGrid().rows[2][2], std::string("second"));  // after PC1's first row
    // Any other change regroups.
    results.MoveTo(0);
    // Turns PC2's status into Failed, moving an existing row to another group.
    results.FieldByName(kStatusField).SetAsString("Failed");
    grouped.Refresh();
    QCOMPARE(grouped.rebuildCount(), rebuilds + 1);
    QCOMPARE(grouped.ShownGrid().rows, StatusGroupModel(results).ShownGrid().rows);
  }

  // Five counts, one with a 300-character reason, must wrap in a 420-pixel strip. Each button must
  // lie inside the strip, end with its count and carry the full outcome in its tooltip, and the
  // long reason's text must be cut under 100 characters.
  void summaryShowsEveryCountWithoutScrolling() {
    SummaryStrip strip;
    const std::string longReason(300, 'x');
    strip.SetCounts({{"Succeeded", 700, false},
                     {longReason, 3, true},
                     {"Cannot Ping Machine under 3000ms", 120, true},
                     {"Unable to connect to remote registry", 60, true},
                     {"Not finished (hard cancel)", 2, true}});
    strip.resize(420, strip.heightForWidth(420));
    strip.show();
    QApplication::processEvents();
    // The height must exceed two button rows, so the buttons wrap instead of scrolling.
    QVERIFY(strip.heightForWidth(420) > strip.buttons().front()->sizeHint().height() * 2);
    for (std::size_t i = 0; i < strip.buttons().size(); ++i) {
      const QPushButton& button = *strip.buttons()[i];
      QVERIFY(strip.rect().contains(button.geometry()));
      QVERIFY(button.text().endsWith(QStringLiteral(": %1").arg(strip.counts()[i].machines)));
      QVERIFY(button.toolTip().contains(QString::fromStdString(strip.counts()[i].outcome)));
    }
    QVERIFY(strip.buttons()[1]->text().size() < 100);
  }

  // Before any run, each export menu holds only the no-data item, and the multi-tasking list hides
  // save and clear.
  void emptyResultsOfferNoExport() {
    RunFixture fixture(3);
    MainWindow& window = fixture.Open();
    const std::vector<QMenu*> menus = {window.resultsPage()->detailed()->exportMenu(),
                                       window.resultsPage()->live()->exportMenu(),
                                       window.resultsPage()->multiTasking()->exportMenu()};
    for (QMenu* menu : menus) {
      emit menu->aboutToShow();
      QCOMPARE(menu->actions().size(), 1);
      QCOMPARE(menu->actions()[0]->text(), QLatin1String(kNoDataText));
    }
    ResultListTab& multi = *window.resultsPage()->multiTasking();
    emit multi.popupMenu()->aboutToShow();
    QVERIFY(!multi.saveAction()->isVisible() && !multi.clearAction()->isVisible());
  }
};

}  // namespace
}  // namespace lw::app::ui::test

QTEST_MAIN(lw::app::ui::test::RunWindowTest)
#include "RunWindowTest.moc"
