/*
 * Qt tests for the result widgets. They cover the <RED> markup split and how MessagePane draws it,
 * and the cancel panes' button states and signals. They check that TableModel and QtOwnerThread
 * turn many reports into few resets and wake-ups while keeping each poster's order, and how
 * QtMessageDialogs handles timeouts and askers on other threads. ToolWindow wraps
 * ProcessedMachinesWindow around three fixed machines, optionally with WaitingThread, to test
 * grouping, saving and stopping. init installs fresh dialog seams before each test and cleanup
 * clears both dialog hooks after it.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/run/ProcessThread.h"
#include "gui/widgets/CancelPane.h"
#include "gui/widgets/MessagePane.h"
#include "gui/widgets/ProcessedMachinesWindow.h"
#include "gui/widgets/QtMessageDialogs.h"
#include "gui/widgets/QtOwnerThread.h"
#include "gui/widgets/RedMarkup.h"
#include "gui/widgets/TableModel.h"
#include "tests/support/TestSupport.h"
#include "tests/ui_support/DialogSeams.h"

namespace lw::widgets {
namespace {

using adminlib::ModalResult;

// An AutoInc ID plus three text fields. "Ping Result" serves as the tool window's preview field.
std::vector<tables::FieldDef> MachineFields() {
  return {{"ID", tables::FieldType::AutoInc, 0},
          {"MachineName", tables::FieldType::String, 60},
          {"Domain", tables::FieldType::String, 60},
          {"Ping Result", tables::FieldType::String, 255}};
}

void AddMachine(tables::Table& table, const std::string& name, const std::string& domain,
                const std::string& ping = {}) {
  // The three fields are set right after Append. ping defaults to empty, which is how PC03 gets no
  // preview.
  table.Append();
  table.FieldByName("MachineName").SetAsString(name);
  table.FieldByName("Domain").SetAsString(domain);
  table.FieldByName("Ping Result").SetAsString(ping);
}

bool HasRedPixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Only a strong red counts, so black or grey text and its anti-aliased edges never pass.
      if (c.red() > 180 && c.green() < 80 && c.blue() < 80) return true;
    }
  return false;
}

/// A tool thread that runs until it is asked to stop, reporting a text and progress.
class WaitingThread : public app::ProcessThread {
 public:
  using ProcessThread::ProcessThread;

 protected:
  void Work() override {
    // The marked text and the 40 are what closingARunningToolWindowAsksStopProcess expects to see.
    // The loop then polls every 5 ms until the window stops the thread.
    PostMessage("Processing Machine: <RED>PC01</RED> starting...");
    PostProgress(40);
    while (!StopRequested())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

class ToolWindow : public ProcessedMachinesWindow {
 public:
  explicit ToolWindow(bool withThread) : withThread_(withThread) {
    // Only MachineName and Domain become columns, and "Ping Result" feeds the preview line. The
    // rows go in as PC02, PC01, PC03, so the sort test can only see PC01 first if the grid sorted.
    // Two CORP rows give the grouping test a group of two.
    tables::Table& table = SetSource(
        MachineFields(),
        {{"MachineName", QStringLiteral("Machine")}, {"Domain", QStringLiteral("Domain")}},
        "Ping Result");
    AddMachine(table, "PC02", "SALES", "Reply from 10.0.0.2\nTTL 128");
    AddMachine(table, "PC01", "CORP", "Request timed out");
    AddMachine(table, "PC03", "CORP");
  }

 protected:
  std::unique_ptr<app::ProcessThread> CreateThread() override {
    // Without a thread the window has nothing to run, so closing it never asks to stop.
    if (!withThread_) return nullptr;
    return std::make_unique<WaitingThread>(owner(), *this);
  }

 private:
  bool withThread_;
};

class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test gets fresh seams. cleanup drops any QtMessageDialogs a test installed so it cannot
  // answer the next test's dialogs.
  void init() { seams_ = test::DialogSeams::Install(); }
  void cleanup() {
    adminlib::SetMessageDialogs(nullptr);
    SetFileDialogs(nullptr);
  }

  void redMarkupSplitsAtTheMarkers() {
    const struct {
      const char* text;
      RedMarkup expected;
    } cases[] = {
        {"Processing Machine: <RED>PC01</RED> starting...",
         {"Processing Machine: ", "PC01", " starting...", true}},
        {"plain text", {"plain text", "", "", false}},
        {"<RED>all red", {"", "all red", "", true}},
        {"a<RED></RED>b", {"a", "", "b", true}},
    };
    for (const auto& c : cases) {
      const RedMarkup parts = SplitRedMarkup(c.text);
      QCOMPARE(parts.before, c.expected.before);
      QCOMPARE(parts.red, c.expected.red);
      QCOMPARE(parts.after, c.expected.after);
      QCOMPARE(parts.marked, c.expected.marked);
    }
    // The part after the red text is cut to 255 characters: 300 'y's come back as 255.
    QCOMPARE(SplitRedMarkup("<RED>x</RED>" + std::string(300, 'y')).after.size(), std::size_t{255});
  }

  void messagePaneDrawsOnlyTheMarkedPartRed() {
    MessagePane pane;
    pane.resize(400, 24);
    QFont big = pane.font();
    // A 16-pixel font makes the red glyphs thick enough to hold pixels that pass HasRedPixel's
    // threshold.
    big.setPixelSize(16);
    pane.setFont(big);
    pane.setText(QStringLiteral("Processing Machine: <RED>PC01</RED> starting..."));
    QCOMPARE(pane.plainText(), QStringLiteral("Processing Machine: PC01 starting..."));
    QVERIFY(HasRedPixel(pane.grab().toImage()));
    pane.setText(QStringLiteral("Processing Machine: PC01 starting..."));
    QVERIFY(!HasRedPixel(pane.grab().toImage()));
    pane.setText(QStringLiteral("<RED>PC01</RED>"));
    pane.setEnabled(false);  // engraved grey, never red
    QVERIFY(!HasRedPixel(pane.grab().toImage()));
  }

  void cancelPaneKeepsCaptionWhileTheButtonShows() {
    CancelPane pane(QStringLiteral("0 Records"));
    pane.resize(120, 22);
    pane.show();
    QSignalSpy clicked(&pane, &CancelPane::buttonClicked);
    // Before setShowButton the pane is a plain caption, so a click emits nothing.
    QTest::mouseClick(&pane, Qt::LeftButton);  // no button: an ordinary click
    QCOMPARE(clicked.count(), 0);
    pane.setShowButton(true);
    pane.setCaption(QStringLiteral("3 Records"));
    // While the button shows, the pane displays "Cancel" but keeps the new caption. Hiding the
    // button brings back "3 Records".
    QCOMPARE(pane.shownText(), QStringLiteral("Cancel"));
    QTest::mouseClick(&pane, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The first click disables the pane, so a second click cannot emit buttonClicked again.
    QVERIFY(!pane.isEnabled());
    QTest::mouseClick(&pane, Qt::LeftButton);  // disabled: one click cancels once
    QCOMPARE(clicked.count(), 1);
    pane.setShowButton(false);
    QCOMPARE(pane.shownText(), QStringLiteral("3 Records"));
    QVERIFY(pane.isEnabled());
  }

  void menuCancelPaneReportsTheChosenTermination() {
    MenuCancelPane pane;
    pane.setShowButton(true);
    QSignalSpy normal(&pane, &MenuCancelPane::terminateNormalClicked);
    QSignalSpy hard(&pane, &MenuCancelPane::terminateHardClicked);
    // Triggering the hard action emits only the hard signal and disables the pane like a cancel
    // click.
    pane.terminateHard()->trigger();
    QCOMPARE(hard.count(), 1);
    QCOMPARE(normal.count(), 0);
    QVERIFY(!pane.isEnabled());
    QCOMPARE(pane.terminateNormal()->text(), QStringLiteral("Terminate - Normal"));
  }

  void tableModelResetsOncePerBatch() {
    tables::Table table(MachineFields());
    TableModel model(table, {{"MachineName", QStringLiteral("Machine")}});
    for (int i = 0; i < 1000; ++i)
      AddMachine(table, "PC" + std::to_string(i), "CORP");
    // The 1000 appends reach the model as one batch: the row count stays 0 until the batch timer
    // fires, and then there is a single reset.
    QCOMPARE(model.rowCount(), 0);  // the views learn of it with the batch
    QTRY_COMPARE(model.rowCount(), 1000);
    QCOMPARE(model.resetCount(), 1);
    // Deleting row 0 leaves 999 records while the model still reports 1000 rows until its next
    // batch.
    table.MoveTo(0);
    table.Delete();
    // Between the change and the batch the model never reads past the table's end.
    QCOMPARE(model.data(model.index(999, 0)), QVariant());
    QTRY_COMPARE(model.rowCount(), 999);
  }

  void ownerThreadRunsEveryReportWholeAndInOrder() {
    tables::Table table(MachineFields());
    TableModel model(table, {{"MachineName", QStringLiteral("Machine")}});
    QtOwnerThread owner;
    constexpr int kWorkers = 30;
    constexpr int kReports = 200;
    std::vector<std::thread> workers;
    QElapsedTimer took;
    took.start();
    for (int w = 0; w < kWorkers; ++w) {
      // Each task appends a row whose MachineName is the report number r and whose Domain is "W"
      // plus the worker number. The ordering check decodes both fields again.
      workers.emplace_back([&owner, &table, w] {
        for (int r = 0; r < kReports; ++r) {
          owner.Post(
              [&table, w, r] { AddMachine(table, std::to_string(r), "W" + std::to_string(w)); });
        }
      });
    }
    for (std::thread& worker : workers)
      worker.join();
    QTRY_COMPARE(model.rowCount(), kWorkers * kReports);
    // Each worker's reports land in the order it posted them.
    std::vector<int> next(kWorkers, 0);
    for (std::size_t row = 0; row < table.RecordCount(); ++row) {
      // substr(1) drops the "W", so "W17" gives worker 17. Each worker's numbers must then run 0,
      // 1, 2 and so on with no gaps.
      const int w = std::stoi(table.TextAt(row, "Domain").substr(1));
      QCOMPARE(std::stoi(table.TextAt(row, "MachineName")), next[static_cast<std::size_t>(w)]++);
    }
    // 6,000 reports, a handful of repaints.
    QVERIFY2(model.resetCount() <= took.elapsed() / TableModel::kBatchMs + 2,
             qPrintable(QString::number(model.resetCount())));
  }

  void ownerThreadWakesOncePerBatchAndLetsTheLoopTurn() {
    QtOwnerThread owner;
    int ran = 0;
    // Reports posted while the owner thread is busy elsewhere: one wake-up takes them all.
    std::thread poster([&owner, &ran] {
      for (int i = 0; i < 500; ++i)
        owner.Post([&ran] { ++ran; });
    });
    // The main thread is blocked in join while all 500 posts arrive, so a single wake-up must
    // carry them all.
    poster.join();
    QCOMPARE(owner.wakeUps(), 1);
    QTRY_COMPARE(ran, 500);
    // A batch longer than a turn gives the event loop its turns between tasks.
    int turns = 0;
    QTimer tick;
    tick.setInterval(0);
    // A tick counts only while the 40 sleeping tasks are unfinished (ran below 540). A tick after
    // the last task proves nothing.
    connect(&tick, &QTimer::timeout, [&turns, &ran] { turns += ran < 540 ? 1 : 0; });
    for (int i = 0; i < 40; ++i) {
      // Each task sleeps 1 ms, so the batch lasts at least 40 ms, longer than one turn of the
      // loop.
      owner.Post([&ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++ran;
      });
    }
    tick.start();
    QTRY_COMPARE(ran, 540);
    // Had the batch run in one turn, the timer could have fired once at most, before it. How
    // often it fires depends on the scheduler, so count only what proves the loop turned.
    QVERIFY2(turns >= 2, qPrintable(QString::number(turns)));
  }

  void messageBoxTimesOutWithIgnore() {
    adminlib::SetMessageDialogs(std::make_shared<QtMessageDialogs>());
    QElapsedTimer took;
    took.start();
    const ModalResult result = adminlib::MessageDialog(
        "Waiting", "Title", adminlib::DialogType::Confirmation,
        {adminlib::DialogButton::Yes, adminlib::DialogButton::No}, adminlib::DialogButton::No,
        {300, adminlib::kDialogStayOnTop, nullptr});
    QCOMPARE(result, ModalResult::Ignore);
    // 250 rather than 300 leaves room for timer coarseness.
    QVERIFY(took.elapsed() >= 250);
  }

  void messageBoxAnswersFromAnotherThread() {
    adminlib::SetMessageDialogs(std::make_shared<QtMessageDialogs>());
    bool onTop = false;
    QStringList texts;
    QTimer presser;
    // Every 20 ms the presser answers each visible box. Only a box whose text starts with "yes"
    // gets its Yes button, and every other box gets its escape button.
    connect(&presser, &QTimer::timeout, [&] {
      // The boxes show on this (the user-interface) thread, a second one on top of the first if
      // it is still open: the box asking "yes" gets Yes, the other one its escape button.
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible()) continue;
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        texts << box->text();
        QAbstractButton* press = box->escapeButton();
        for (QAbstractButton* button : box->buttons())
          if (box->text().startsWith(QStringLiteral("yes")) && button->text() == "&Yes")
            press = button;
        press->click();
      }
    });
    presser.start(20);
    // Each asker gets the answer to its own question.
    std::atomic<int> no{-1};
    std::atomic<int> yes{-1};
    // The "\r" in this question must be shown as "\n", which the last check looks for in the
    // collected texts.
    std::thread askNo([&no] { no = adminlib::ConfirmYesNo("line one\rline two") ? 1 : 0; });
    std::thread askYes([&yes] { yes = adminlib::ConfirmYesNo("yes, please") ? 1 : 0; });
    // Each thread blocks in ConfirmYesNo until its own box is answered, so 0 and 1 prove the
    // answers were not swapped.
    QTRY_COMPARE_WITH_TIMEOUT(no.load(), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(yes.load(), 1, 5000);
    askNo.join();
    askYes.join();
    QVERIFY(onTop);
    QVERIFY2(texts.contains(QStringLiteral("line one\nline two")), qPrintable(texts.join('|')));
  }

  void toolWindowGroupsSortsAndPreviews() {
    ToolWindow window(false);
    window.show();
    // The caption shows the record count once the window has loaded its source.
    QTRY_COMPARE(window.cancelPane()->shownText(), QStringLiteral("3 Records"));
    QCOMPARE(window.gridModel()->rowCount(), 3);
    // The preview line sits under its row, cut to three lines.
    QCOMPARE(window.gridModel()->item(0)->child(0)->text(),
             QStringLiteral("Reply from 10.0.0.2\nTTL 128"));
    // Index 2 groups by Domain, giving two top rows: SALES with PC02, then CORP with PC01 and
    // PC03.
    window.groupBy()->setCurrentIndex(2);  // by Domain
    QCOMPARE(window.gridModel()->rowCount(), 2);
    QCOMPARE(window.gridModel()->item(1)->rowCount(), 2);  // CORP: PC01 and PC03
    window.groupBy()->setCurrentIndex(0);
    // Back at index 0 the grid is flat again, and sorting column 0 must put PC01 first.
    window.grid()->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(window.grid()->model()->index(0, 0).data().toString(), QStringLiteral("PC01"));
  }

  void toolWindowSavesEachFormat() {
    ToolWindow window(false);
    test::TempDir dir;
    const QString base = QString::fromStdString((dir.path() / "machines").string());
    // The seam answers the save dialog with a path and a filter. A base without an extension still
    // ends up as machines.txt, so the extension comes from the chosen filter.
    seams_->File(base, QStringLiteral("Text Document (*.txt)"));
    QVERIFY(window.SaveAs());
    // Text output is tab-separated, with each value quoted and CRLF line ends. It uses the column
    // captions, not the field names, and keeps the table's order.
    QCOMPARE(test::ReadText(dir.path() / "machines.txt"),
             std::string("\"Machine\"\t\"Domain\"\r\n\"PC02\"\t\"SALES\"\r\n\"PC01\"\t\"CORP\"\r\n"
                         "\"PC03\"\t\"CORP\"\r\n"));
    seams_->File(base + ".html", QStringLiteral("HTML Document (*.html)"));
    QVERIFY(window.SaveAs());
    QVERIFY(test::ReadText(dir.path() / "machines.html").find("<td>PC02</td>") !=
            std::string::npos);
    seams_->File(base, QStringLiteral("Microsoft Excel Worksheet (*.xlsx)"));
    QVERIFY(window.SaveAs());
    // An .xlsx file is a zip archive, and those start with "PK".
    QCOMPARE(test::ReadText(dir.path() / "machines.xlsx").substr(0, 2), std::string("PK"));
    seams_->File(base, QStringLiteral("XML Document (*.xml)"));
    QVERIFY(window.SaveAs());
    // XML elements are named after the column caption "Machine".
    QVERIFY(test::ReadText(dir.path() / "machines.xml").find("<Machine>PC01</Machine>") !=
            std::string::npos);
  }

  void closingARunningToolWindowAsksStopProcess() {
    ToolWindow window(true);
    window.show();
    QTRY_VERIFY(window.threadRunning());
    QVERIFY(window.busy());
    // Save As stays disabled while the thread runs.
    QVERIFY(!window.saveAsAction()->isEnabled());
    QTRY_COMPARE(window.messagePane()->plainText(),
                 QStringLiteral("Processing Machine: PC01 starting..."));
    QCOMPARE(window.progressBar()->value(), 40);
    seams_->Answer(ModalResult::No);
    // Answering No refuses the close, and the window and its thread keep going.
    QVERIFY(!window.close());
    QCOMPARE(seams_->LastMessage(), std::string("Stop process?"));
    QVERIFY(window.isVisible());
    QVERIFY(window.threadRunning());
    seams_->Answer(ModalResult::Yes);
    // Answering Yes stops the thread and closes the window. The busy state and the override cursor
    // are cleared.
    QVERIFY(window.close());
    QVERIFY(!window.busy());
    QVERIFY(!QApplication::overrideCursor());
  }

  void cancelPaneStopsTheToolThread() {
    ToolWindow window(true);
    window.show();
    QTRY_VERIFY(window.threadRunning());
    QTRY_VERIFY(window.cancelPane()->showButton());
    // A click on the pane while its button shows stops the thread. The pane then hides the button,
    // the progress resets to 0 and Save As is enabled again.
    QTest::mouseClick(window.cancelPane(), Qt::LeftButton);
    QTRY_VERIFY(!window.threadRunning());
    QVERIFY(!window.cancelPane()->showButton());
    QCOMPARE(window.progressBar()->value(), 0);
    QVERIFY(window.saveAsAction()->isEnabled());
    QVERIFY(window.close());  // nothing runs: no question
    // With no thread running, closing asks nothing, so the seams recorded no request.
    QCOMPARE(seams_->requests.size(), std::size_t{0});
  }

 private:
  std::shared_ptr<test::DialogSeams> seams_;
};

}  // namespace
}  // namespace lw::widgets

QTEST_MAIN(lw::widgets::WidgetsTest)
#include "WidgetsTest.moc"
