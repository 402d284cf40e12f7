// The machine dialogs and tools on the fixture lab: the disconnected machines with their ping run
// and refresh, the add and scan dialogs, and each tool's main path.
#include <QTest>

#include "gui/window/TreePane.h"
#include "gui/window/machines/AddMachinesDialog.h"
#include "gui/window/machines/AddViaIpRangeWindow.h"
#include "gui/window/machines/AdminRightsWindow.h"
#include "gui/window/machines/DisconnectedMachinesWindow.h"
#include "gui/window/machines/EditBasicDataDialog.h"
#include "gui/window/machines/FetchFromDateDialog.h"
#include "gui/window/machines/FetchedMachinesWindow.h"
#include "gui/window/machines/ScanDomainDialog.h"
#include "gui/window/machines/ScanIpRangeDialog.h"
#include "gui/window/machines/UserPasswordDialog.h"
#include "tests/gui/window/MachineToolsFixture.h"
#include "tests/gui/window/WindowFixture.h"
#include "tests/support/TestSupport.h"

namespace lw::app::ui::test {
namespace {

using adminlib::ModalResult;
using discovery::kContentDisconnected;
using discovery::kContentManualEntry;
using discovery::kContentScanned;

/// The texts of one field of a tool window's list, in table order.
std::vector<std::string> Column(tables::Table& table, const std::string& field) {
  // Reads row by row from 0 to RecordCount(), so the result follows the table's own record order.
  std::vector<std::string> texts;
  for (std::size_t r = 0; r < table.RecordCount(); ++r)
    texts.push_back(table.TextAt(r, field));
  return texts;
}

// Searching again from at + 1 counts overlapping matches: Count("aaa", "aa") is 2.
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class MachineToolsTest : public QObject {
  Q_OBJECT

 private slots:
  // Four machines are added but only three are listed. The scanned DC01 without the disconnected
  // flag is not red, and the list comes in name order rather than the order added.
  void disconnectedMachinesPingEveryRedMachineAndTheRunEnds() {
    MachineToolsFixture f;
    f.Add("XP01", kContentManualEntry);
    f.Add("OFFLINE01", kContentScanned | kContentDisconnected);
    f.Add("NOSUCHHOST", kContentManualEntry);
    f.Add("DC01", kContentScanned);
    f.commands.DisplayRedMachines();
    DisconnectedMachinesWindow* window = f.commands.disconnectedWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Disconnected Machines"));
    tables::Table& list = window->list();
    QCOMPARE(Column(list, "MachineName"),
             (std::vector<std::string>{"NOSUCHHOST", "OFFLINE01", "XP01"}));
    // The record caption is polled because it is filled after the window shows.
    QTRY_COMPARE(window->cancelPane()->caption(), QStringLiteral("3 Records"));

    // A 1 ms interval lets the four requests per machine finish quickly. The cancel button is
    // shown only while the run lasts.
    window->pingTimer().setInterval(1);
    window->pingAllAction()->trigger();
    QVERIFY(window->pinging());
    QVERIFY(window->cancelPane()->showButton());
    QTRY_VERIFY_WITH_TIMEOUT(!window->pinging(), 20000);
    QVERIFY(!window->cancelPane()->showButton());
    // The unknown host is left after its failed lookup; the others get four requests each.
    QCOMPARE(list.TextAt(0, "Ping Result"), std::string("Unknown Host "));
    const std::string offline = list.TextAt(1, "Ping Result");
    // The count of 4 checks that every one of the four requests was recorded, even though each
    // timed out.
    QCOMPARE(Count(offline, "Cannot ping host (10.20.0.14) : Request timed out"), 4);
    const std::string answered = list.TextAt(2, "Ping Result");
    QCOMPARE(Count(answered, "Received 56 bytes from 10.20.0.11 in "), 4);
    QVERIFY(window->PreviewText(QString::fromStdString(answered))
                .contains(QStringLiteral(", Received")));

    // Closing during a run asks first; No keeps the run and the window.
    window->pingTimer().setInterval(60000);
    window->pingAllAction()->trigger();
    f.seams->Answer(ModalResult::No);
    QVERIFY(!window->close());
    QVERIFY(window->pinging());
    QCOMPARE(f.seams->LastMessage(), std::string("Stop Pinging process?"));
    f.seams->Answer(ModalResult::Yes);
    QVERIFY(window->close());
    // Closing may destroy the window, so either the pointer is gone or the run has stopped.
    QVERIFY(!f.commands.disconnectedWindow() || !f.commands.disconnectedWindow()->pinging());
  }

  // Manual entries start red with a "Not scanned yet" reason, and a refresh reclassifies them from
  // what actually answers.
  void disconnectedMachinesRefreshTurnsTheMachinesThatAnswerReachable() {
    MachineToolsFixture f;
    const std::int32_t xp01 = f.Add("XP01", kContentManualEntry);
    const std::int32_t offline = f.Add("OFFLINE01", kContentManualEntry);
    f.commands.DisplayRedMachines();
    DisconnectedMachinesWindow* window = f.commands.disconnectedWindow();
    QVERIFY(window);
    // Each machine says why it is red; the list's own columns are not shown.
    QStringList headers;
    for (int column = 0; column < window->grid()->model()->columnCount(); ++column)
      headers << window->grid()->model()->headerData(column, Qt::Horizontal).toString();
    QVERIFY2(headers.contains(QStringLiteral("Why Red")), qPrintable(headers.join(',')));
    QVERIFY2(!headers.contains(QStringLiteral("ImageIndex")), qPrintable(headers.join(',')));
    QCOMPARE(Column(window->list(), "Why Red"),
             (std::vector<std::string>(
                 2, "Not scanned yet: scan it to check that its remote registry answers.")));
    // With manual connection, cancelling the credentials prompt starts nothing.
    window->manualConnection()->setChecked(true);
    // A prompt that returns nullopt acts as a cancelled credentials dialog, and no refresh starts
    // from it.
    window->SetCredentialsPrompt([] { return std::nullopt; });
    window->refreshAllAction()->trigger();
    QVERIFY(!window->refreshing());
    window->manualConnection()->setChecked(false);

    window->refreshAllAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window->refreshing(), 20000);
    // The rows are in name order: row 0 is OFFLINE01 and row 1 is XP01, and their image indexes
    // now differ.
    QCOMPARE(Column(window->list(), "ImageIndex"), (std::vector<std::string>{"32", "1"}));
    // The one still red says which check failed this time; the other that it answered.
    const std::vector<std::string> why = Column(window->list(), "Why Red");
    QVERIFY2(why[0].starts_with("Remote registry not reached (error "), why[0].c_str());
    QCOMPARE(why[1], std::string("Reached by the refresh: no longer red."));
    // The reason shown in the list is also written into the machine's record, and the tree images
    // follow the new red state.
    QCOMPARE(f.Find("OFFLINE01")->redReason, why[0]);
    QVERIFY(!f.Find("XP01")->IsRed());
    QVERIFY(f.Find("OFFLINE01")->IsRed());
    QCOMPARE(f.tree.Node(f.tree.MachineNode(xp01)).image, discovery::kImageMachine);
    QCOMPARE(f.tree.Node(f.tree.MachineNode(offline)).image, discovery::kImageRedMachine);
    QTRY_COMPARE(window->cancelPane()->caption(), QStringLiteral("2 Records"));

    // Nothing red: the list opens empty.
    window->close();
    // A second fixture with no machines at all checks that the window still opens and reports zero
    // records.
    MachineToolsFixture empty;
    empty.commands.DisplayRedMachines();
    QTRY_COMPARE(empty.commands.disconnectedWindow()->cancelPane()->caption(),
                 QStringLiteral("0 Records"));
  }

  void addMachinesRefusesAnExistingNameAndAddsTheRestAsRed() {
    MachineToolsFixture f;
    // XP01 is selected so the dialog fills provider and domain from it.
    const std::int32_t xp01 = f.Add("XP01", kContentScanned);
    f.Select({xp01});
    f.commands.AddMachines();
    AddMachinesDialog* dialog = f.commands.addMachinesDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->boxes()->providerText(), std::string("Microsoft Windows Network"));
    QCOMPARE(dialog->boxes()->domainText(), std::string("CORP"));
    QVERIFY(!dialog->okButton()->isEnabled());
    // Blank lines name no machine: OK stays off.
    QTest::keyClick(dialog->names(), Qt::Key_Return);
    QTest::keyClicks(dialog->names(), "  ");
    QTest::keyClick(dialog->names(), Qt::Key_Return);
    QVERIFY(!dialog->okButton()->isEnabled());
    dialog->names()->clear();
    // Typed letters are upper-cased, so typing "xp01" gives "XP01", which collides with the
    // existing machine.
    QTest::keyClicks(dialog->names(), "xp01");
    QCOMPARE(dialog->names()->toPlainText(), QStringLiteral("XP01"));
    QVERIFY(dialog->okButton()->isEnabled());
    // An empty domain turns OK off again even with a name present.
    dialog->boxes()->domain()->setEditText({});
    QVERIFY(!dialog->okButton()->isEnabled());
    dialog->boxes()->domain()->setEditText(QStringLiteral("CORP"));

    // The duplicate is refused with a caption and a message naming domain and machine; the dialog
    // stays open and the table keeps one record.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(f.seams->LastMessage(), std::string("Machine CORP/XP01 already exists."));
    QCOMPARE(f.seams->requests.back().caption, std::string("Duplicate Machine Name"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(f.table.Count(), 1u);

    // Pasted text keeps its case: "xp01" is another machine than "XP01".
    dialog->names()->setPlainText(QStringLiteral("NEW01\n\nxp01\n"));
    // The blank middle line is skipped: the two names are added as manual entries under CORP and
    // shown red, the table goes from 1 to 3, and the dialog closes.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.commands.addMachinesDialog());
    QCOMPARE(f.table.Count(), 3u);
    for (const char* name : {"NEW01", "xp01"}) {
      const auto record = f.Find(name);
      QVERIFY(record);
      QCOMPARE(record->flags, kContentManualEntry);
      QCOMPARE(record->domain, std::string("CORP"));
      QCOMPARE(f.tree.Node(f.tree.MachineNode(record->id)).image, discovery::kImageRedMachine);
    }
  }

  // A failed check on the input leaves the dialog open and the existing table untouched; only a
  // valid range starts the loader that replaces it.
  void scanViaIpRangeChecksItsInputBeforeTheTableIsReplaced() {
    MachineToolsFixture f;
    f.Add("KEPT01", kContentScanned);
    f.commands.ScanIpRange();
    ScanIpRangeDialog* dialog = f.commands.scanIpRangeDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->boxes()->providerText(), std::string("Microsoft Windows Network"));
    QCOMPARE(dialog->boxes()->domainText(), std::string());
    // Without a domain the range group and OK are disabled; typing one enables the group.
    QVERIFY(!dialog->rangeGroup()->isEnabled());
    QVERIFY(!dialog->okButton()->isEnabled());
    dialog->boxes()->domain()->setEditText(QStringLiteral("CORP"));
    QVERIFY(dialog->rangeGroup()->isEnabled());

    // "." moves on to the next box instead of being entered; a fourth digit is refused.
    AddressBoxes* from = dialog->from();
    from->box(0)->clear();
    QTest::keyClicks(from->box(0), "10.");
    QCOMPARE(from->box(0)->text(), QStringLiteral("10"));
    from->box(1)->setText(QStringLiteral("20"));
    from->box(3)->clear();
    QTest::keyClicks(from->box(3), "3001");
    QCOMPARE(from->Text(), std::string("10.20.0.300"));
    QVERIFY(!dialog->okButton()->isEnabled());
    // OK needs both ends of the range filled.
    dialog->to()->SetText("10.20.0.20");
    QVERIFY(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(f.seams->LastMessage(), std::string("\"10.20.0.300\" is not a valid IPv4 address."));
    QVERIFY(dialog->isVisible());
    QCOMPARE(f.table.Count(), 1u);

    // The ignore list refuses a repeat.
    QVERIFY(!dialog->addIgnoredButton()->isEnabled());
    // The second add of the same address is refused; the list keeps one entry and the box keeps
    // its text.
    for (int i = 0; i < 2; ++i) {
      dialog->ignore()->SetText("10.20.0.13");
      QTest::mouseClick(dialog->addIgnoredButton(), Qt::LeftButton);
    }
    QCOMPARE(f.seams->LastMessage(), std::string("Dulicate IP Addresses not allowed"));
    QCOMPARE(dialog->ignored()->count(), 1);
    QCOMPARE(dialog->ignore()->Text(), std::string("10.20.0.13"));

    dialog->from()->SetText("10.20.0.10");
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // WaitForLoader waits for the thread only. The end notice is posted through the owner thread,
    // so loadersEnded is polled on its own.
    QVERIFY(f.WaitForLoader());
    QTRY_COMPARE(f.loadersEnded, 1);
    // The machines with a reverse name from .10 to .20 replace the table; XP02 was ignored.
    QVERIFY(!f.Find("KEPT01"));
    QVERIFY(f.Find("XP01") && f.Find("VISTA01"));
    QVERIFY(!f.Find("XP02"));
    QCOMPARE(f.table.Count(), 2u);
  }

  // Unlike the IP-range scan, the domain scan keeps what the table held: XP01 is still there
  // beside the found HOME01.
  void scanSpecificDomainStartsTheScanOfTheDomainChosen() {
    MachineToolsFixture f;
    f.Add("XP01", kContentScanned);
    f.commands.ScanDomain();
    ScanDomainDialog* dialog = f.commands.scanDomainDialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->okButton()->isEnabled());
    // The domain box lists one entry, CORP from the added machine; WORKGROUP is typed in.
    QCOMPARE(dialog->boxes()->domain()->count(), 1);
    dialog->boxes()->domain()->setEditText(QStringLiteral("WORKGROUP"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QVERIFY(f.WaitForLoader());
    QVERIFY(f.Find("HOME01"));
    QVERIFY(f.Find("XP01"));
  }

  void addViaIpRangeReviewsTheNamesFoundAndAddsTheNewOnes() {
    MachineToolsFixture f;
    const std::int32_t xp01 = f.Add("XP01", kContentScanned);
    f.Select({xp01});
    f.commands.AddViaIpRange();
    AddViaIpRangeWindow* window = f.commands.addViaIpRangeWindow();
    QVERIFY(window && window->isVisible());
    // Get Names stays off until both ends of the range are set, and OK until names have been
    // fetched.
    QVERIFY(!window->getNamesButton()->isEnabled());
    QVERIFY(!window->okButton()->isEnabled());
    window->from()->SetText("10.20.0.1");
    window->to()->SetText("10.20.0.12");
    QVERIFY(window->getNamesButton()->isEnabled());
    QTest::mouseClick(window->getNamesButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 20000);
    // Names come in the order found, not in name order.
    QCOMPARE(Column(window->list(), "MachineName"),
             (std::vector<std::string>{"ADMINPC", "DC01", "XP01", "VISTA01"}));
    QTRY_COMPARE(window->cancelPane()->caption(), QStringLiteral("4 Records"));
    QVERIFY(window->okButton()->isEnabled());
    // OK adds only the names not already present: 1 + 3 = 4 records. XP01 keeps its scanned flags
    // and the new ones come in as manual entries, with one full rebuild for the batch.
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QCOMPARE(f.table.Count(), 4u);
    QCOMPARE(f.Find("VISTA01")->flags, kContentManualEntry);
    QCOMPARE(f.Find("XP01")->flags, kContentScanned);
    QCOMPARE(f.rebuilds, 1);
  }

  void addViaIpRangeTellsTheNamesItLeftOut() {
    // A reverse name longer than a NetBIOS name before its first dot is no machine name.
    const std::vector<std::pair<std::string, std::string>> longName = {
        {"vista01.corp.example", "vista01-reception-desk.corp.example"}};
    // The lab change replaces the reverse name in lab.json before it loads, so .12 now answers
    // with the long name.
    MachineToolsFixture f(longName);
    f.Select({f.Add("XP01", kContentScanned)});
    f.commands.AddViaIpRange();
    AddViaIpRangeWindow* window = f.commands.addViaIpRangeWindow();
    window->from()->SetText("10.20.0.11");
    window->to()->SetText("10.20.0.12");
    QTest::mouseClick(window->getNamesButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 20000);
    // Only XP01 remains from .11 to .12; an Information message names the address and the reverse
    // name that were left out.
    QCOMPARE(Column(window->list(), "MachineName"), std::vector<std::string>{"XP01"});
    QTRY_VERIFY(!f.seams->requests.empty());
    QCOMPARE(f.seams->requests.back().type, adminlib::DialogType::Information);
    const std::string told = f.seams->LastMessage();
    QVERIFY2(told.starts_with("Left out 1 name(s) that are not machine names: 10.20.0.12 "
                              "(vista01-reception-desk.corp.example): "),
             told.c_str());
    window->close();
  }

  void eachToolsMainPath() {
    MachineToolsFixture f;
    const std::int32_t xp01 = f.Add("XP01", kContentScanned);
    const std::int32_t home = f.Add("HOME01", kContentScanned, "WORKGROUP");
    const std::int32_t red = f.Add("OFFLINE01", kContentManualEntry);

    // Have I Administrator Rights: red machines are left out.
    f.Select({red});
    // With only a red machine selected, no window opens.
    f.commands.AmIMemberOfAdministrators();
    QVERIFY(!f.commands.adminRightsWindow());
    f.Select({xp01, home, red});
    f.commands.AmIMemberOfAdministrators();
    AdminRightsWindow* rights = f.commands.adminRightsWindow();
    QVERIFY(rights);
    // The red OFFLINE01 is dropped and the others keep their selection order.
    QCOMPARE(Column(rights->list(), "MachineName"), (std::vector<std::string>{"XP01", "HOME01"}));
    // Answers arrive while the window is open, so both are polled together for up to 20000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(
        QString::fromStdString(rights->list().TextAt(0, "HaveIAdminRights") + "," +
                               rights->list().TextAt(1, "HaveIAdminRights")),
        QStringLiteral("True,False"), 20000);
    QTRY_VERIFY(!rights->busy());
    rights->close();

    // The logged-on user.
    f.Select({xp01});
    f.commands.CurrentLoggedOnUser();
    // The message begins with user, domain and SID lines, each ending in "\r\n".
    QVERIFY(
        f.seams->LastMessage().starts_with(" User: jsmith\r\n Domain: CORP\r\n SID: S-1-5-21-"));

    // Machine names to a text file: all selected, or the connected ones only.
    const auto file = f.temp.path() / "names.txt";
    f.Select({xp01, red, home});
    // File supplies the path for the next file dialog. The third call gets none, so its dialog is
    // cancelled and the file keeps the second output.
    f.seams->File(QString::fromStdString(file.string()));
    f.commands.MachineNamesToText(true);
    // Names are written in selection order, each ending in "\r\n"; passing false drops the red
    // OFFLINE01.
    QCOMPARE(lw::test::ReadText(file), std::string("XP01\r\nOFFLINE01\r\nHOME01\r\n"));
    f.seams->File(QString::fromStdString(file.string()));
    f.commands.MachineNamesToText(false);
    QCOMPARE(lw::test::ReadText(file), std::string("XP01\r\nHOME01\r\n"));
    f.commands.MachineNamesToText(false);  // cancelled: nothing written
    QCOMPARE(lw::test::ReadText(file), std::string("XP01\r\nHOME01\r\n"));

    // Fetched Machines: what was written from the fetch's start on.
    {
      const auto guard = f.table.Guard();
      discovery::MachineRecord record = *f.table.Find(home);
      // Only HOME01 gets a write time (46000.25) at or after the fetch start of 46000.0, so it is
      // the only one listed.
      record.lastUpdateDateTime = 46000.25;
      f.table.Update(record);
    }
    f.commands.ShowFetchedMachines(46000.0);
    QCOMPARE(Column(f.commands.fetchedWindow()->list(), "MachineName"),
             (std::vector<std::string>{"HOME01"}));
    QTRY_COMPARE(f.commands.fetchedWindow()->cancelPane()->caption(), QStringLiteral("1 Records"));
    f.commands.fetchedWindow()->close();

    // The date dialog answers 30 days by default.
    FetchFromDateDialog date(false, QDate(2026, 12, 14));
    QCOMPARE(date.windowTitle(), QStringLiteral("Fetch with Scan Dates"));
    QCOMPARE(date.Days(), 30);
    date.date()->setDate(QDate(2026, 12, 1));
    QCOMPARE(date.Days(), 13);
  }

  void editBasicDataWritesTheFieldsThatHoldAValue() {
    MachineToolsFixture f;
    discovery::MachineRecord record;
    record.provider = "Microsoft Windows Network";
    record.domain = "CORP";
    record.machine = "XP01";
    record.flags = kContentScanned | discovery::kContentIPAddress;
    record.ipAddress = "10.20.0.11";
    std::int32_t id = 0;
    {
      const auto guard = f.table.Guard();
      id = f.table.Append(record);
    }
    // The record is appended directly instead of through Add, so the tree is built here.
    discovery::BuildTree(f.table, f.tree, f.filter);
    f.Select({id});
    f.commands.EditData();
    EditBasicDataDialog* dialog = f.commands.editDataDialog();
    QVERIFY(dialog);
    // OK starts off and turns on only after an edit; editor 0 is editable and editor 2 is not.
    QVERIFY(!dialog->okButton()->isEnabled());
    QVERIFY(dialog->editors()[0]->isEnabled());
    QVERIFY(!dialog->editors()[2]->isEnabled());
    dialog->editors()[0]->selectAll();
    QTest::keyClicks(dialog->editors()[0], "10.20.0.99");
    QVERIFY(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.commands.editDataDialog());
    QCOMPARE(f.Find("XP01")->ipAddress, std::string("10.20.0.99"));
    const discovery::NodeId node = f.tree.MachineNode(id);
    // The new address is written to the record and shown as the first child of the machine's node.
    QCOMPARE(f.tree.Node(f.tree.Children(node)[0]).value, std::string("10.20.0.99"));
  }

  // Runs the same commands through the full main window and its tree actions instead of the
  // fixture.
  void theTreesCommandsOpenTheToolsInTheWindow() {
    WindowFixture fixture;
    WindowFixture::WriteMachineFile(fixture.machineFile(),
                                    {{"CORP", "XP01", 1}, {"CORP", "OFFLINE01", 0x80001}});
    MainWindow& window = fixture.Open();
    SelectTreeNodes(window, [](const discovery::TreeNode& node) { return node.caption == "XP01"; });
    TreeActions& actions = window.treePane()->actions();
    QAction* red = actions.action(discovery::TreeCommand::DisplayRedMachines);
    QVERIFY(red->isEnabled());
    red->trigger();
    DisconnectedMachinesWindow* disconnected = window.machineTools().disconnectedWindow();
    QVERIFY(disconnected && disconnected->isVisible());
    // Of the two machines written to the machine file, only OFFLINE01 is listed as red.
    QCOMPARE(Column(disconnected->list(), "MachineName"), (std::vector<std::string>{"OFFLINE01"}));
    disconnected->close();

    QAction* add = actions.action(discovery::TreeCommand::AddMachines);
    QVERIFY(add->isEnabled());
    add->trigger();
    AddMachinesDialog* dialog = window.machineTools().addMachinesDialog();
    QVERIFY(dialog);
    // The domain is filled from the selected XP01.
    QCOMPARE(dialog->boxes()->domainText(), std::string("CORP"));
    dialog->names()->setPlainText(QStringLiteral("NEW01"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    const discovery::MachineTree& tree = window.treePane()->tree();
    bool placed = false;
    // NEW01 must appear in the displayed tree with the red image, and the machine count must show
    // 3.
    for (const discovery::NodeId node : tree.InDisplayOrder())
      placed |= tree.Node(node).caption == "NEW01" &&
                tree.Node(node).image == discovery::kImageRedMachine;
    QVERIFY(placed);
    QVERIFY(window.treePane()->machineCount()->text().contains(QStringLiteral(" 3")));
  }

  void enterCredentialsNeedsAUserAndAPassword() {
    UserPasswordDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter Credentials"));
    // A user name of spaces alone does not count, so OK stays off until real text is typed; the
    // password box hides its input.
    QVERIFY(!dialog.okButton()->isEnabled());
    QTest::keyClicks(dialog.userName(), "  ");
    QTest::keyClicks(dialog.password(), "secret");
    QVERIFY(!dialog.okButton()->isEnabled());
    QTest::keyClicks(dialog.userName(), "admin");
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.password()->echoMode(), QLineEdit::Password);
  }
};

}  // namespace
}  // namespace lw::app::ui::test

QTEST_MAIN(lw::app::ui::test::MachineToolsTest)
#include "MachineToolsTest.moc"
