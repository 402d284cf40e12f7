/*
 * Tests the settings dialog, both alone over an in-memory preference store and opened modally from
 * a main window built by WindowFixture. The standalone tests set stored text or spin-box values
 * and check how the thread count drives the live-results checkbox, the warning and the result
 * tabs. The window tests check that OK writes the values and that Escape restores everything.
 * Because the dialog is modal, WhenOpen queues the checks to run inside the dialog's own event
 * loop, and closes the dialog if a check leaves it open. Each test slot gets fresh dialog seams
 * from init(), and cleanup() clears the message dialogs.
 */
#include <QTest>
#include <QTimer>

#include "gui/window/ResultsPage.h"
#include "gui/window/dialogs/SettingsDialog.h"
#include "tests/app/settings/MemoryPreferences.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

using app::test::MemoryPreferences;

/// Runs `act` on the dialog once it is open (the dialog is modal); a dialog `act` leaves open
/// (a failed check) is cancelled, so a failure never hangs the test.
void WhenOpen(SettingsDialog* dialog, std::function<void()> act) {
  // The zero-delay timer fires only once an event loop turns, which for a modal dialog is its own
  // exec loop. With the dialog as context object, Qt drops the call if the dialog is destroyed
  // first.
  QTimer::singleShot(0, dialog, [dialog, act = std::move(act)] {
    act();
    if (dialog->isVisible()) dialog->reject();
  });
}

// Qt Test runs each private slot as a test case, calling init() before it and cleanup() after it.
class SettingsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // The seams answer file, text and message requests without showing real dialogs. They are shared
  // with tests that read back what was asked.
  void init() { seams_ = lw::test::DialogSeams::Install(); }
  void cleanup() { adminlib::SetMessageDialogs(nullptr); }

  // Each case gives the stored text, the thread count expected after reading it back, and the
  // expected live-results state. For example, "40" reads as 30, and "abc" and "0" both fall back
  // to 1 with live results on. Live results stay enabled only when the count is 1.
  void storedValuesAreClampedAndDefaulted() {
    const struct {
      const char* stored;
      int threads;
      bool live;
    } cases[] = {{"40", 30, false}, {"abc", 1, true}, {"0", 1, true}, {"6", 6, false}};
    for (const auto& c : cases) {
      MemoryPreferences store;
      store.SetText("MultiThreads", c.stored);
      SettingsDialog dialog(store);
      dialog.SetValues(ReadProgramSettings(store).settings);
      QCOMPARE(dialog.threads()->value(), c.threads);
      QCOMPARE(dialog.liveResults()->isChecked(), c.live);
      QCOMPARE(dialog.liveResults()->isEnabled(), c.threads == 1);
    }
  }

  // The slot records the last ResultTabs emitted. At 5 threads there is no warning and live
  // results are off and disabled, giving {false, true]. From 6 threads on, the warning appears.
  void threadCountDrivesLiveResultsWarningAndTabs() {
    MemoryPreferences store;
    SettingsDialog dialog(store);
    dialog.show();
    ResultTabs tabs;
    connect(&dialog, &SettingsDialog::resultTabsChanged, [&tabs](ResultTabs t) { tabs = t; });
    dialog.threads()->setValue(5);
    QVERIFY(dialog.warning()->text().isEmpty());
    QVERIFY(!dialog.liveResults()->isChecked());
    QVERIFY(!dialog.liveResults()->isEnabled());
    QCOMPARE(tabs, (ResultTabs{false, true}));
    dialog.threads()->setValue(6);
    QCOMPARE(dialog.warning()->text(),
             QStringLiteral("Having over 5. active threads can cause performance issue, Live "
                            "results disabled."));
    // Going back to 1 thread checks live results again and flips the tabs to {true, false}.
    dialog.threads()->setValue(1);
    QVERIFY(dialog.liveResults()->isChecked());
    QCOMPARE(tabs, (ResultTabs{true, false}));
    // The live-results checkbox sits on the Advanced tab, so that tab must be current for the
    // mouse click to reach it.
    dialog.tabs()->setCurrentIndex(SettingsDialog::kAdvancedTab);
    QTest::mouseClick(dialog.liveResults(), Qt::LeftButton);
    QCOMPARE(tabs, (ResultTabs{false, false}));  // only "Detailed Results"
  }

  // With false, OpenSettings is expected to show the Settings tab. OK stays disabled until a value
  // differs from the stored ones.
  void okWritesTheNineValuesAndTheNextRunUsesThem() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    SettingsDialog* dialog = window.settingsDialog();
    WhenOpen(dialog, [dialog] {
      QVERIFY(!dialog->okButton()->isEnabled());  // nothing changed yet
      QCOMPARE(dialog->tabs()->currentIndex(), int(SettingsDialog::kSettingsTab));
      dialog->threads()->setValue(4);
      QVERIFY(dialog->okButton()->isEnabled());
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // This call blocks in the dialog's loop until the queued lambda clicks OK. Only then are the
    // window and the stored values checked.
    window.OpenSettings(false);
    QCOMPARE(window.maxWorkers(), 4);
    QVERIFY(window.resultsPage()->multiTaskingResultsShown());
    QVERIFY(!window.resultsPage()->liveResultsShown());
    const SettingsReadResult stored = ReadProgramSettings(*window.context().platform->preferences);
    QCOMPARE(stored.settings.multiThreads, 4);
    QVERIFY(!stored.settings.liveResults);
  }

  // With true, the dialog is expected to open on the Advanced tab. Every edit below, including the
  // tab switch, must be undone by Escape.
  void escapeRestoresEverythingIncludingTheTabs() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    SettingsDialog* dialog = window.settingsDialog();
    const ProgramSettings before = window.settings();
    WhenOpen(dialog, [dialog, &window] {
      QCOMPARE(dialog->tabs()->currentIndex(), int(SettingsDialog::kAdvancedTab));
      dialog->threads()->setValue(3);
      dialog->tabs()->setCurrentIndex(SettingsDialog::kSettingsTab);
      dialog->altCredentials()->click();
      QVERIFY(!dialog->altCredentials()->isChecked());
      dialog->enumFile()->setFocus();
      // Surrounding double quotes typed into the enum-file field are stripped as the text is
      // entered.
      QTest::keyClicks(dialog->enumFile(), "\"C:\\Net Lists\\all.nml\"");
      QCOMPARE(dialog->enumFile()->text(), QStringLiteral("C:\\Net Lists\\all.nml"));
      // The results page follows the thread count while the dialog is still open. Escape must turn
      // it back.
      QVERIFY(window.resultsPage()->multiTaskingResultsShown());  // follows at once
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window.OpenSettings(true);
    QCOMPARE(window.settings(), before);
    QVERIFY(dialog->altCredentials()->isChecked());
    QVERIFY(!window.resultsPage()->multiTaskingResultsShown());
    QVERIFY(window.resultsPage()->liveResultsShown());
    QCOMPARE(window.maxWorkers(), 1);
    // The enum-file path typed before Escape must not reach the store.
    QVERIFY(!ReadProgramSettings(*window.context().platform->preferences)
                 .settings.enumFileToLoad.size());
  }

  // Only a matched pair of quotes around the text is removed, so one quote inside a path stays.
  void aSingleDoubleQuoteIsLeftAlone() {
    MemoryPreferences store;
    SettingsDialog dialog(store);
    dialog.show();
    dialog.enumFile()->setFocus();
    QTest::keyClicks(dialog.enumFile(), "C:\\a\"b.nml");
    QCOMPARE(dialog.enumFile()->text(), QStringLiteral("C:\\a\"b.nml"));
  }

  void browseOffersMachineListsWithTheNmlExtension() {
    MemoryPreferences store;
    SettingsDialog dialog(store);
    dialog.show();
    // The seam answers the Browse file request with this path, which then lands in the field.
    seams_->File(QStringLiteral("/tmp/lists/all.nml"));
    QTest::mouseClick(dialog.browse(), Qt::LeftButton);
    QCOMPARE(seams_->fileRequests.back().defaultSuffix, QStringLiteral("nml"));
    QCOMPARE(seams_->fileRequests.back().filter, QStringLiteral("Network Machine List (*.nml)"));
    QCOMPARE(dialog.enumFile()->text(), QStringLiteral("/tmp/lists/all.nml"));
  }

  void writeAndReadFailuresAreShown() {
    MemoryPreferences store;
    // The store fails from its third write on. The test expects three writes recorded, and the
    // message seam to show the write-error text.
    store.failWriteAt = 3;
    SettingsDialog dialog(store);
    dialog.accept();
    QCOMPARE(seams_->LastMessage(), std::string(kSettingsWriteErrorText));
    QCOMPARE(store.writes.size(), std::size_t{3});  // the values before the failure stay written

    WindowFixture fixture;
    {
      auto context = fixture.Context();
      // A DWORD value is written under kAlwaysPingValue before the window opens. Reading it is
      // expected to raise the read-error message and leave the worker count at 1.
      platform::RegData dword{platform::RegType::Dword, {4, 0, 0, 0}};
      context.platform->preferences->SetValue(kSettingsKey, kAlwaysPingValue, dword);
    }
    MainWindow& window = fixture.Open();
    QCOMPARE(fixture.seams->requests.front().message, std::string(kSettingsReadErrorText));
    QCOMPARE(window.maxWorkers(), 1);
  }

 private:
  // Replaced in every init(), so each test sees only its own requests.
  std::shared_ptr<lw::test::DialogSeams> seams_;
};

}  // namespace
}  // namespace lw::app::ui::test

// Generates the main() that creates the application object and runs every slot of the class.
QTEST_MAIN(lw::app::ui::test::SettingsDialogTest)
#include "SettingsDialogTest.moc"
