/*
 * Drives the main window's machine tree pane against the lab network set up by WindowFixture. Most
 * tests start from OpenScanned, which picks a detail set without the time of day, runs a
 * whole-network scan from the scan menu, and waits for the loader's end. The tests then check the
 * pane's tree, model, view, commands and status texts against a fixture text, the command-line
 * runner's output, or a tree rebuilt from the machine table. Commands are enabled on a later turn
 * of the event loop, so Run, LoaderEnded and the QTRY checks poll instead of reading state at
 * once. Modal questions are answered by fixture seams or by timers that find the active modal
 * widget.
 */
#include <QHeaderView>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/cli/ScanCommand.h"
#include "discovery/loaders/LocalClock.h"
#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "discovery/tree/TreeText.h"
#include "gui/widgets/GridPrinting.h"
#include "gui/window/StatusBars.h"
#include "gui/window/machines/FetchFromDateDialog.h"
#include "gui/window/machines/FetchedMachinesWindow.h"
#include "gui/window/machines/MachineToolCommands.h"
#include "gui/window/tree/FilterPage.h"
#include "gui/window/tree/OptionsPage.h"
#include "platform/lab/Lab.h"
#include "tables/DateTime.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

using discovery::TreeCommand;

// Every detail but the time of day, which follows the clock.
constexpr const char* kSteadyDetails =
    "Description,IPAddress,ProductID,OSVersion,ServicePack,InstallDate,BuildNumber,MACAddress,"
    "OSType,BIOSSerialNumber,MonitorType,PhysicalMemory,ComputerSystemProductName,Processor,"
    "CurrentUsers,InstalledApps,UseWMI";

// Generous: a slow machine or a sanitizer makes every lab step slow.
constexpr int kWaitMs = 120000;

/// Waits until the window has heard the end of its loader.
bool LoaderEnded(MainWindow& window) {
  // qWaitFor keeps the event loop turning until the predicate holds or kWaitMs passes, and returns
  // the predicate's last result. The loader's end reaches the window only through that loop.
  return QTest::qWaitFor([&] { return !window.loaderRunning(); }, kWaitMs);
}

/// Waits for a command to be offered (its state follows on a later turn of the event loop), then
/// runs it; false when it never was.
bool Run(QAction* command) {
  // On timeout the command is never triggered. Callers wrap Run in QVERIFY, so a command that
  // stays disabled fails the test instead of being silently skipped.
  if (!QTest::qWaitFor([command] { return command->isEnabled(); }, kWaitMs)) return false;
  command->trigger();
  return true;
}

/// Opens the window and scans the whole network from the "&Scan Network" menu with the steady
/// details; answers once the window has heard the scan's end.
MainWindow& OpenScanned(WindowFixture& fixture) {
  MainWindow& window = fixture.Open();
  TreePane* pane = window.treePane();
  // Fixing the details here keeps the scan's text free of the clock. That lets it match a stored
  // fixture and the runner's file.
  pane->detailOptions() =
      discovery::DetailOptions::FromMask(cli::ParseDetailOptionList(kSteadyDetails));
  QAction* scan = pane->actions().action(TreeCommand::RefreshAll);
  // The scan runs only when RefreshAll is listed in the scan menu and gets enabled. Otherwise the
  // window comes back unscanned, and the callers' checks on counts and nodes fail.
  if (pane->actions().scanMenu()->actions().contains(scan) && Run(scan)) LoaderEnded(window);
  return window;
}

discovery::NodeId FindNode(TreePane& pane, const std::string& caption, int image) {
  // Matches caption and image together, so a machine drawn red is not found under the
  // reachable-machine image. Returns the first match in display order, or kNoNode.
  for (const discovery::NodeId node : pane.tree().InDisplayOrder())
    if (pane.tree().Node(node).caption == caption && pane.tree().Node(node).image == image)
      return node;
  return discovery::kNoNode;
}

/// The machine names a Fetched Machines window lists.
std::vector<std::string> FetchedNames(MainWindow& window) {
  std::vector<std::string> names;
  // There is no Fetched Machines window until a fetch has opened one, and then the list is empty.
  FetchedMachinesWindow* fetched = window.machineTools().fetchedWindow();
  if (!fetched) return names;
  tables::Table& list = fetched->list();
  for (std::size_t row = 0; row < list.RecordCount(); ++row)
    names.push_back(list.TextAt(row, "MachineName"));
  return names;
}

std::vector<std::string> QueuedMachines(tables::Table& queue) {
  std::vector<std::string> names;
  for (std::size_t row = 0; row < queue.RecordCount(); ++row)
    names.push_back(queue.TextAt(row, "DomainName") + "\\" + queue.TextAt(row, "MachineName"));
  return names;
}

class TreePaneTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeNetworkScanShowsWhatTheRunnerPrints() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    QVERIFY(!window.loaderRunning());
    // The lab scan is expected to yield ten machines.
    QCOMPARE(window.machines().Count(), std::size_t{10});
    std::string expected =
        lw::test::ReadText(lw::test::FixturePath("machines/LabBasicScan.tree.txt"));
    const std::string today = tables::FormatDate(discovery::LocalNow());
    // Every "<today>" placeholder, which is seven characters long, becomes today's date in the
    // tree's own format. The search restarts from the front after each replacement.
    for (std::size_t at = expected.find("<today>"); at != std::string::npos;
         at = expected.find("<today>"))
      expected.replace(at, 7, today);
    // The tree text with its red reasons, followed by the machine-count label and a newline, must
    // equal the fixture file exactly.
    QCOMPARE(
        discovery::TreeAsText(pane->tree(), discovery::RedReasonsIn(window.machines())) + pane->machineCount()->text().toStdString() + "\n",
        expected);
    // The model shows the tree: providers at the top, a red machine drawn red.
    QCOMPARE(pane->model()->rowCount(), static_cast<int>(pane->tree().Roots().size()));
    const QModelIndex red =
        pane->model()->IndexOf(FindNode(*pane, "LOCKED01", discovery::kImageRedMachine));
    QCOMPARE(red.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // At the scan's end, the progress bar is back at 0 and the cancel button is hidden.
    QCOMPARE(window.bottomStatus()->progress()->value(), 0);
    QVERIFY(!pane->treeCancel()->showButton());
  }

  void savedMachineFileEqualsTheRunnersScan() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    const std::filesystem::path mine = fixture.temp.path() / "window.nml";
    // The save dialog seam answers Save As with this path.
    fixture.seams->File(QString::fromStdString(mine.string()));
    window.menus().saveEnumFileAs->trigger();
    const std::filesystem::path theirs = fixture.temp.path() / "runner.nml";
    // The command-line scan runs with the same detail list and writes its own file for comparison.
    const auto [code, output] =
        fixture.Cli({"scan", "network", "--options", kSteadyDetails, "--out", theirs.string()});
    QVERIFY2(code == 0, output.c_str());
    discovery::MachineTable a;
    discovery::MachineTable b;
    a.Load(mine, false);
    b.Load(theirs, false);
    QCOMPARE(a.Count(), b.Count());
    for (std::size_t row = 0; row < a.Count(); ++row) {
      for (std::size_t field = 0; field < discovery::kMachineFieldCount; ++field) {
        // The update time differs between the two scans, so that field alone is skipped in each
        // row.
        if (field == discovery::kFieldLastUpdateDateTime) continue;  // the moment of the scan
        QCOMPARE(a.TextAt(row, field), b.TextAt(row, field));
      }
    }
    // Save As leaves the file in use: "&Save Enumerate File" writes Machines.nml, asking for a
    // name only while that file does not exist.
    fixture.seams->File(QString::fromStdString(fixture.machineFile().string()));
    // The seam answers with the path of Machines.nml, so the first save creates it.
    window.menus().saveEnumFile->trigger();
    QVERIFY(std::filesystem::exists(fixture.machineFile()));
    // Once that file exists, a second save must write without asking, so the count of file
    // requests stays the same.
    const std::size_t asked = fixture.seams->fileRequests.size();
    window.menus().saveEnumFile->trigger();
    QCOMPARE(fixture.seams->fileRequests.size(), asked);
  }

  void droppingADomainQueuesItsReachableMachinesOnce() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    QVERIFY(!window.loaderRunning());
    const discovery::NodeId corp = FindNode(*pane, "CORP", discovery::kImageDomain);
    QVERIFY(corp != discovery::kNoNode);
    pane->view()->Select({corp});
    // Dropping the selected domain queues its reachable machines, and returns true when the drop
    // was handled.
    QVERIFY(DropTreeSelection(window));
    std::vector<std::string> reachable;
    // Only children with the reachable-machine image count. They are taken in tree order, which
    // the queue must keep.
    for (const discovery::NodeId machine : pane->tree().Children(corp))
      if (pane->tree().Node(machine).image == discovery::kImageMachine)
        reachable.push_back("CORP\\" + pane->tree().Node(machine).caption);
    QVERIFY(reachable.size() >= 3);
    QCOMPARE(QueuedMachines(window.queue()), reachable);
    // Every other child of CORP is counted as red. The status message reports that count.
    const std::size_t red = pane->tree().Children(corp).size() - reachable.size();
    QVERIFY(red >= 1);
    // The drop says what it left out.
    const QString message = window.bottomStatus()->message()->text();
    QVERIFY2(message.startsWith(QStringLiteral("%1 machines added to the queue; skipped: %2 red")
                                    .arg(reachable.size())
                                    .arg(red)),
             qPrintable(message));
    // A second drop adds nothing. For example, with 3 reachable machines and 1 red one, the
    // message reads "No machine added to the queue; skipped: 1 red (not reachable at the last
    // scan), 3 already queued."
    QVERIFY(DropTreeSelection(window));
    QCOMPARE(QueuedMachines(window.queue()), reachable);
    QCOMPARE(window.bottomStatus()->message()->text(),
             QStringLiteral("No machine added to the queue; skipped: %1 red (not reachable at the "
                            "last scan), %2 already queued.")
                 .arg(red)
                 .arg(reachable.size()));
  }

  void aFirstStartShowsRedMachinesAndWhyTheyAreRed() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    TreePane* pane = window.treePane();
    // Nothing stored yet: the scan checks whether each machine can be administered.
    QCOMPARE(pane->detailOptions().Mask(), discovery::kDefaultDetailMask);
    QVERIFY(Run(pane->actions().action(TreeCommand::RefreshAll)));
    QVERIFY(LoaderEnded(window));
    // Each red lab machine is paired with the phrase its tooltip must contain.
    const std::pair<const char*, const char*> cases[] = {
        {"LOCKED01", "You are not an administrator there"},
        {"OFFLINE01", "The machine is off or out of reach"},
        {"XP02", "its Remote Registry service is stopped"},
    };
    for (const auto& [machine, expected] : cases) {
      const discovery::NodeId node = FindNode(*pane, machine, discovery::kImageRedMachine);
      QVERIFY2(node != discovery::kNoNode, machine);
      // The whole row tells it.
      for (const int column : {0, 1}) {
        const QString tip = pane->model()->IndexOf(node, column).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(QString::fromLatin1(machine) + QStringLiteral("\nRed: ")),
                 qPrintable(tip));
        // In lines short enough for a tooltip.
        for (const QString& line : tip.split(QLatin1Char('\n')))
          QVERIFY2(line.size() <= 80, qPrintable(line));
        // simplified() turns line breaks into spaces, so phrases wrapped across tooltip lines
        // still match.
        const QString words = tip.simplified();
        QVERIFY2(words.contains(QStringLiteral("Red: Remote registry not reached (error ")),
                 qPrintable(tip));
        QVERIFY2(words.contains(QString::fromLatin1(expected)), qPrintable(tip));
      }
    }
    const discovery::NodeId xp01 = FindNode(*pane, "XP01", discovery::kImageMachine);
    // A reachable machine's tooltip is its bare caption.
    QCOMPARE(pane->model()->IndexOf(xp01).data(Qt::ToolTipRole).toString(), QStringLiteral("XP01"));
  }

  void aCancelledScanSaysItWasCancelled() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    TreePane* pane = window.treePane();
    // The lab answers at its machines' pace, so the stop comes before the scan's end.
    window.context().platform->lab->SetTimeScale(1.0);
    QVERIFY(Run(pane->actions().action(TreeCommand::RefreshAll)));
    pane->treeCancel()->terminateNormal()->trigger();
    QVERIFY(LoaderEnded(window));
    window.context().platform->lab->SetTimeScale(0.0);
    const QString message = window.bottomStatus()->message()->text();
    QVERIFY2(message.startsWith(QStringLiteral("Cancelled: scan of the whole network, ")),
             qPrintable(message));
    // A normal stop keeps the machines written so far, and the message ends with what was written.
    QVERIFY2(message.endsWith(QStringLiteral(" written.")), qPrintable(message));
    // A scan that runs to its end says nothing of the kind.
    QVERIFY(Run(pane->actions().action(TreeCommand::RefreshAll)));
    QVERIFY(LoaderEnded(window));
    // A scan that finishes clears the status message.
    QCOMPARE(window.bottomStatus()->message()->text(), QString());
  }

  void theCaptionColumnFitsItsLongestCaption() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    // The domain name alone must be wider than the caption column's default width.
    const std::string domain = "A-DOMAIN-NAME-LONG-ENOUGH-TO-NEED-MORE-ROOM-THAN-180";
    discovery::MachineRecord record;
    record.provider = "Microsoft Windows Network";
    record.domain = domain;
    record.machine = "XP09";
    {
      // The guard is held only while the record is appended. It is released before Rebuild reads
      // the table.
      const auto guard = window.machines().Guard();
      window.machines().Append(record);
    }
    // The new record shows in the tree only after a rebuild.
    pane->Rebuild();
    pane->view()->CollapseAll();
    // Only the first root is opened, so the long domain row is visible.
    pane->view()->expand(pane->model()->IndexOf(pane->tree().Roots().front()));
    const QModelIndex index =
        pane->model()->IndexOf(FindNode(*pane, domain, discovery::kImageDomain));
    const int textWidth =
        pane->view()->fontMetrics().horizontalAdvance(QString::fromStdString(domain));
    // The column widens on a later event, so QTRY polls until the row's rectangle is wider than
    // its text.
    QTRY_VERIFY2(pane->view()->visualRect(index).width() > textWidth,
                 qPrintable(QStringLiteral("%1 <= %2")
                                .arg(pane->view()->visualRect(index).width())
                                .arg(textWidth)));
    // Closed again, the long caption is out of sight: the column narrows again.
    const int wide = pane->view()->header()->sectionSize(0);
    pane->view()->CollapseAll();
    // Collapsing hides the long caption, so the column narrows, but never below
    // kCaptionColumnWidth.
    QTRY_VERIFY(pane->view()->header()->sectionSize(0) < wide);
    QVERIFY(pane->view()->header()->sectionSize(0) >= MachineTreeView::kCaptionColumnWidth);
  }

  void commandsFollowTheSelectionTabAndLoader() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    // Returns the first node with the given image in display order, or kNoNode.
    const auto first = [pane](int image) {
      for (const discovery::NodeId node : pane->tree().InDisplayOrder())
        if (pane->tree().Node(node).image == image) return node;
      return discovery::kNoNode;
    };
    using Commands = std::vector<TreeCommand>;
    // Only these commands are compared. Enabled lists are built in this order, so each case lists
    // its commands in the same order.
    const Commands watched = {TreeCommand::RefreshAll,
                              TreeCommand::RefreshSelected,
                              TreeCommand::FetchNew,
                              TreeCommand::Delete,
                              TreeCommand::IgnoreDeadMachines,
                              TreeCommand::AddDescription,
                              TreeCommand::Clear,
                              TreeCommand::ExpandAll,
                              TreeCommand::Rename,
                              TreeCommand::AddActiveMachinesToQueue};
    struct Case {
      const char* name;
      int image;  // the kind of the node selected; 99 selects nothing
      int tab;
      Commands enabled;
    };
    // For example, a red machine gains IgnoreDeadMachines but loses AddActiveMachinesToQueue. On
    // tab 2, a machine loses Delete, Clear and ExpandAll.
    const Case cases[] = {
        {"nothing", 99, 0, {TreeCommand::RefreshAll, TreeCommand::ExpandAll}},
        {"provider",
         discovery::kImageProvider,
         0,
         {TreeCommand::RefreshAll, TreeCommand::RefreshSelected, TreeCommand::FetchNew,
          TreeCommand::Clear, TreeCommand::ExpandAll, TreeCommand::Rename,
          TreeCommand::AddActiveMachinesToQueue}},
        {"domain",
         discovery::kImageDomain,
         0,
         {TreeCommand::RefreshAll, TreeCommand::RefreshSelected, TreeCommand::FetchNew,
          TreeCommand::Clear, TreeCommand::ExpandAll, TreeCommand::Rename,
          TreeCommand::AddActiveMachinesToQueue}},
        {"machine",
         discovery::kImageMachine,
         0,
         {TreeCommand::RefreshAll, TreeCommand::RefreshSelected, TreeCommand::Delete,
          TreeCommand::AddDescription, TreeCommand::Clear, TreeCommand::ExpandAll,
          TreeCommand::Rename, TreeCommand::AddActiveMachinesToQueue}},
        {"red machine",
         discovery::kImageRedMachine,
         0,
         {TreeCommand::RefreshAll, TreeCommand::RefreshSelected, TreeCommand::Delete,
          TreeCommand::IgnoreDeadMachines, TreeCommand::AddDescription, TreeCommand::Clear,
          TreeCommand::ExpandAll, TreeCommand::Rename}},
        {"detail row",
         discovery::kImageDetail,
         0,
         {TreeCommand::RefreshAll, TreeCommand::RefreshSelected, TreeCommand::Clear,
          TreeCommand::ExpandAll, TreeCommand::Rename, TreeCommand::AddActiveMachinesToQueue}},
        {"machine, options tab",
         discovery::kImageMachine,
         2,
         {TreeCommand::RefreshAll, TreeCommand::RefreshSelected, TreeCommand::AddDescription,
          TreeCommand::Rename, TreeCommand::AddActiveMachinesToQueue}},
    };
    for (const Case& c : cases) {
      pane->pages()->setCurrentIndex(c.tab);
      // Image 99 selects nothing. Every other case selects the first node of that image.
      pane->view()->Select(c.image == 99 ? std::vector<discovery::NodeId>{}
                                         : std::vector<discovery::NodeId>{first(c.image)});
      const auto enabled = [&] {
        Commands now;
        for (const TreeCommand command : watched)
          if (pane->actions().action(command)->isEnabled()) now.push_back(command);
        return now;
      };
      // The commands follow on a later turn of the event loop.
      QVERIFY2(QTest::qWaitFor([&] { return enabled() == c.enabled; }, 5000), c.name);
    }
    // While a scan runs, only what leaves the table alone stays open; the pane turns into its
    // cancel button, and a normal stop keeps the machines written so far.
    pane->pages()->setCurrentIndex(0);
    pane->view()->Select({first(discovery::kImageMachine)});
    // Refreshing a selected machine starts a loader. The checks below run while it is still
    // running.
    QVERIFY(Run(pane->actions().action(TreeCommand::RefreshSelected)));
    QVERIFY(pane->IsThreadRunning());
    QVERIFY(window.loaderRunning());
    QVERIFY(!pane->actions().action(TreeCommand::RefreshAll)->isEnabled());
    QVERIFY(!pane->actions().action(TreeCommand::Delete)->isEnabled());
    // The File menu is disabled for the whole scan.
    QVERIFY(!window.menus().file->menuAction()->isEnabled());
    QVERIFY(pane->treeCancel()->showButton());
    pane->treeCancel()->terminateNormal()->trigger();
    QVERIFY(LoaderEnded(window));
    // Commands are enabled again on a later event after the loader ends.
    QTRY_VERIFY(pane->actions().action(TreeCommand::RefreshAll)->isEnabled());
    QVERIFY(window.menus().file->menuAction()->isEnabled());
  }

  void aScanReachesTheViewRowByRowAndOpensNewNodesUnderExpandAll() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    QVERIFY(!window.loaderRunning());
    pane->view()->ExpandAll();
    const discovery::NodeId xp01 = FindNode(*pane, "XP01", discovery::kImageMachine);
    pane->view()->Select({xp01});
    // The reset count is recorded so the test can prove a single-machine refresh updates rows in
    // place without resetting the model.
    const int resets = pane->model()->resetCount();
    // A refresh replaces the machine's node batch by batch; the scan's end rebuilds once.
    QVERIFY(Run(pane->actions().action(TreeCommand::RefreshSelected)));
    QVERIFY(LoaderEnded(window));
    QCOMPARE(pane->model()->resetCount(), resets);
    const discovery::NodeId again = FindNode(*pane, "XP01", discovery::kImageMachine);
    QVERIFY(again != discovery::kNoNode);
    // XP01's node is replaced, and the selection moves to the new node.
    QCOMPARE(pane->view()->Selection(), std::vector<discovery::NodeId>{again});
    // After ExpandAll, every node with children must still be open once the refresh has ended.
    for (const discovery::NodeId node : pane->tree().InDisplayOrder())
      if (!pane->tree().Children(node).empty())
        QVERIFY2(pane->view()->isExpanded(pane->model()->IndexOf(node)),
                 pane->tree().Node(node).caption.c_str());
    // The model follows the tree row for row.
    for (const discovery::NodeId node : pane->tree().InDisplayOrder()) {
      const QModelIndex index = pane->model()->IndexOf(node);
      // Each node maps to an index and back, and its row count matches its child count.
      QCOMPARE(pane->model()->NodeOf(index), node);
      QCOMPARE(pane->model()->rowCount(index),
               static_cast<int>(pane->tree().Children(node).size()));
    }
    // A whole-network scan replaces every node (and every record); at its end the tree is the one
    // a build gives and the view still has everything open and the domain selected.
    pane->view()->Select({FindNode(*pane, "CORP", discovery::kImageDomain)});
    QVERIFY(Run(pane->actions().action(TreeCommand::RefreshAll)));
    QVERIFY(LoaderEnded(window));
    discovery::MachineTree built;
    // A tree built from the same machine table and filter must match the pane's tree node for
    // node.
    discovery::BuildTree(window.machines(), built, pane->filter());
    QVERIFY(discovery::SameNodes(pane->tree(), built));
    QCOMPARE(pane->view()->Selection(),
             std::vector<discovery::NodeId>{FindNode(*pane, "CORP", discovery::kImageDomain)});
    for (const discovery::NodeId node : pane->tree().InDisplayOrder()) {
      const QModelIndex index = pane->model()->IndexOf(node);
      if (!pane->tree().Children(node).empty())
        QVERIFY2(pane->view()->isExpanded(index), pane->tree().Node(node).caption.c_str());
    }
    // Nodes opened one by one stay open across a scan too, and only they.
    pane->view()->CollapseAll();
    // The pairs use the image values as given, 0 for the provider.
    for (const auto& [caption, image] :
         {std::pair{"Microsoft Windows Network", 0}, std::pair{"CORP", discovery::kImageDomain}})
      pane->view()->expand(pane->model()->IndexOf(FindNode(*pane, caption, image)));
    QVERIFY(Run(pane->actions().action(TreeCommand::RefreshAll)));
    QVERIFY(LoaderEnded(window));
    std::vector<std::string> open;
    for (const discovery::NodeId node : pane->tree().InDisplayOrder())
      if (pane->view()->isExpanded(pane->model()->IndexOf(node)))
        open.push_back(pane->tree().Node(node).caption);
    // Only the two nodes opened by hand stay open, in display order.
    QCOMPARE(open, (std::vector<std::string>{"Microsoft Windows Network", "CORP"}));
  }

  void printAndPreviewShowTheExpandedTree() {
    WindowFixture fixture;
    // Before a scan there is nothing to print, from the tree or from the File menu.
    {
      // A fresh window, before any scan, offers no printing. Resetting it lets OpenScanned open a
      // new window.
      MainWindow& empty = fixture.Open();
      QVERIFY(!empty.menus().printMachineList->isEnabled());
      QVERIFY(!empty.menus().printPreviewMachineList->isEnabled());
      fixture.window.reset();
    }
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    // Only the provider is open: printing shows every node, and leaves the window's tree so.
    pane->view()->CollapseAll();
    const discovery::NodeId provider = pane->tree().Roots().front();
    pane->view()->expand(pane->model()->IndexOf(provider));
    std::vector<std::pair<widgets::PrintSections, bool>> asked;
    // The seam records the sections and the preview flag instead of showing a print dialog. It is
    // cleared again before the checks.
    widgets::SetPrintDialogsSeam([&](const widgets::PrintSections& sections, const QString&,
                                     bool preview) { asked.emplace_back(sections, preview); });
    QVERIFY(Run(pane->actions().action(TreeCommand::Print)));
    QVERIFY(Run(pane->actions().action(TreeCommand::Preview)));
    // The File menu's items do the same.
    QVERIFY(Run(window.menus().printMachineList));
    QVERIFY(Run(window.menus().printPreviewMachineList));
    widgets::SetPrintDialogsSeam({});
    // Pane print, pane preview, menu print and menu preview come in that order, so odd entries are
    // previews. Each first section has one row per tree node, collapsed or not.
    QCOMPARE(asked.size(), std::size_t{4});
    for (std::size_t i = 0; i < asked.size(); ++i) {
      QCOMPARE(asked[i].second, i % 2 == 1);
      QCOMPARE(asked[i].first.front().second.rows.size(), pane->tree().NodeCount());
    }
    const app::GridText& grid = asked[0].first.front().second;
    QCOMPARE(grid.rows.front().front(), std::string("Microsoft Windows Network"));
    const discovery::NodeId corp = FindNode(*pane, "CORP", discovery::kImageDomain);
    // Printing leaves the view's expansion as it was: the provider open and CORP closed.
    QVERIFY(pane->view()->isExpanded(pane->model()->IndexOf(provider)));
    QVERIFY(!pane->view()->isExpanded(pane->model()->IndexOf(corp)));
    // Printed to a PDF file.
    const std::filesystem::path pdf = fixture.temp.path() / "tree.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // The grid from the first request is printed to a PDF. A file over 1000 bytes that starts with
    // the PDF header counts as written.
    widgets::PrintGrids(asked[0].first, QStringLiteral("Network computers"), printer);
    QVERIFY(std::filesystem::file_size(pdf) > 1000);
    QCOMPARE(lw::test::ReadText(pdf).substr(0, 5), std::string("%PDF-"));
  }

  void aFetchShowsTheMachinesItAddedInFetchedMachines() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    pane->view()->Select({FindNode(*pane, "XP01", discovery::kImageMachine)});
    // The seam answers Yes to the delete confirmation.
    fixture.seams->Answer(adminlib::ModalResult::Yes);
    QVERIFY(Run(pane->actions().action(TreeCommand::Delete)));
    QVERIFY(FindNode(*pane, "XP01", discovery::kImageMachine) == discovery::kNoNode);
    pane->view()->Select({FindNode(*pane, "CORP", discovery::kImageDomain)});
    // Fetching new machines for CORP brings XP01 back, and the Fetched Machines window lists it
    // alone.
    QVERIFY(Run(pane->actions().action(TreeCommand::FetchNew)));
    QVERIFY(LoaderEnded(window));
    // The fetched window fills after the loader ends, so QTRY polls.
    QTRY_COMPARE(FetchedNames(window), std::vector<std::string>{"XP01"});
    QVERIFY(FindNode(*pane, "XP01", discovery::kImageMachine) != discovery::kNoNode);
  }

  void customFetchAsksTheDateAndRescansOlderMachines() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    const double today = discovery::LocalNow();
    {
      const auto guard = window.machines().Guard();
      for (const std::int32_t id : window.machines().Ids()) {
        discovery::MachineRecord record = *window.machines().Find(id);
        if (record.machine == "W2K01") {
          // W2K01's scan date is set 45 days before today's date, older than the 30-day cut chosen
          // below.
          record.scanDate = std::floor(today) - 45;
          window.machines().Update(record);
        }
      }
    }
    pane->Rebuild();
    pane->view()->Select({FindNode(*pane, "CORP", discovery::kImageDomain)});
    // The date dialog: scans earlier than 30 days ago.
    QString caption;
    // Run blocks while the date dialog is open. This timer polls every 10 ms for that modal
    // dialog, answers it once and stops.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<FetchFromDateDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      answer.stop();
      caption = dialog->windowTitle();
      dialog->date()->setDate(QDate::currentDate().addDays(-30));
      dialog->accept();
    });
    answer.start();
    QVERIFY(Run(pane->actions().action(TreeCommand::FetchCustom)));
    QCOMPARE(caption, QStringLiteral("Fetch with Scan Dates"));
    QVERIFY(LoaderEnded(window));
    // Only W2K01 was scanned before the cut, so it alone is rescanned and listed.
    QTRY_COMPARE(FetchedNames(window), std::vector<std::string>{"W2K01"});
  }

  void customFetchCancelledInItsDateDialogRunsNothing() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    // A machine missing from the tree: a fetch of new machines would bring it back.
    pane->view()->Select({FindNode(*pane, "XP01", discovery::kImageMachine)});
    fixture.seams->Answer(adminlib::ModalResult::Yes);
    QVERIFY(Run(pane->actions().action(TreeCommand::Delete)));
    pane->view()->Select({FindNode(*pane, "CORP", discovery::kImageDomain)});
    bool asked = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<FetchFromDateDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      answer.stop();
      asked = true;
      // Rejecting the date dialog must start no loader.
      dialog->reject();
    });
    answer.start();
    QVERIFY(Run(pane->actions().action(TreeCommand::FetchCustom)));
    QVERIFY(asked);
    QVERIFY(!window.loaderRunning());
    // The wait gives a late loader start time to show up before the check is repeated.
    QTest::qWait(100);
    QVERIFY(!window.loaderRunning());
    // XP01, deleted above, stays gone, and no Fetched Machines list appears.
    QVERIFY(FindNode(*pane, "XP01", discovery::kImageMachine) == discovery::kNoNode);
    QVERIFY(FetchedNames(window).empty());
  }

  void editCommandsChangeTableAndTree() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    const std::size_t before = window.machines().Count();
    // Rename a machine: upper-cased in the table and the tree.
    pane->view()->Select({FindNode(*pane, "XP01", discovery::kImageMachine)});
    // The input seam answers the Rename prompt with lower-case text, which the table and tree
    // upper-case.
    fixture.seams->Text(QStringLiteral("xp99"));
    QVERIFY(Run(pane->actions().action(TreeCommand::Rename)));
    QVERIFY(FindNode(*pane, "XP99", discovery::kImageMachine) != discovery::kNoNode);
    QCOMPARE(fixture.seams->inputRequests.back().caption, QStringLiteral("Rename"));
    // A red mark removed: the node turns reachable.
    pane->view()->Select({FindNode(*pane, "LOCKED01", discovery::kImageRedMachine)});
    // Ignoring the red mark redraws LOCKED01 with the reachable-machine image.
    QVERIFY(Run(pane->actions().action(TreeCommand::IgnoreDeadMachines)));
    QVERIFY(FindNode(*pane, "LOCKED01", discovery::kImageMachine) != discovery::kNoNode);
    // Delete asks first; No keeps the machine.
    pane->view()->Select({FindNode(*pane, "XP99", discovery::kImageMachine)});
    // Answered No, the confirmation deletes nothing. The table keeps its count.
    fixture.seams->Answer(adminlib::ModalResult::No);
    QVERIFY(Run(pane->actions().action(TreeCommand::Delete)));
    QCOMPARE(window.machines().Count(), before);
    fixture.seams->Answer(adminlib::ModalResult::Yes);
    // Delete is already enabled for the same selection, so it is triggered directly, and Yes
    // removes one machine.
    pane->actions().action(TreeCommand::Delete)->trigger();
    QCOMPARE(fixture.seams->requests.back().caption, std::string("Delete itmes"));
    QCOMPARE(window.machines().Count(), before - 1);
    // The machine-count label is expected to equal MachinesStatusText for the new count.
    QCOMPARE(pane->machineCount()->text(),
             QString::fromStdString(discovery::MachinesStatusText(before - 1)));
    QVERIFY(FindNode(*pane, "XP99", discovery::kImageMachine) == discovery::kNoNode);
  }

  void filteringRebuildsTheTreeWhenTheTabIsLeft() {
    WindowFixture fixture;
    MainWindow& window = OpenScanned(fixture);
    TreePane* pane = window.treePane();
    FilterPage* filter = pane->filterPage();
    pane->pages()->setCurrentWidget(filter);
    // Picking a value colours the field's caption blue. The tree keeps CORP until the filter tab
    // is left.
    filter->Pick("DomainName", QStringLiteral("WORKGROUP"));
    QCOMPARE(filter->captionOf("DomainName")->palette().color(QPalette::WindowText),
             QColor(Qt::blue));
    QVERIFY(FindNode(*pane, "CORP", discovery::kImageDomain) != discovery::kNoNode);
    pane->pages()->setCurrentIndex(0);
    QVERIFY(FindNode(*pane, "CORP", discovery::kImageDomain) == discovery::kNoNode);
    // Leaving the tab rebuilds the tree with the filter, and the first tab's caption says it is
    // filtered.
    QCOMPARE(pane->pages()->tabText(0), QStringLiteral("Filtered &Machines"));
    pane->pages()->setCurrentWidget(filter);
    filter->ClearAllFilters();
    pane->pages()->setCurrentIndex(0);
    QVERIFY(FindNode(*pane, "CORP", discovery::kImageDomain) != discovery::kNoNode);
    // With every filter cleared, leaving the tab again restores CORP and the plain caption.
    QCOMPARE(pane->pages()->tabText(0), QStringLiteral("Available &Machines"));
  }

  void optionsAreStoredAndLockUseWmi() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    OptionsPage* options = window.treePane()->optionsPage();
    QListWidget* rows = options->rows();
    const int monitor = 11;  // "Monitor Type"
    // UseWMI is expected to be the last row.
    const int wmi = rows->count() - 1;
    QCOMPARE(rows->item(monitor)->text(), QStringLiteral("Monitor Type"));
    // Checking Monitor Type forces UseWMI on and disables its row.
    rows->item(monitor)->setCheckState(Qt::Checked);
    QCOMPARE(rows->item(wmi)->checkState(), Qt::Checked);
    QVERIFY(!(rows->item(wmi)->flags() & Qt::ItemIsEnabled));
    const discovery::DetailOptions stored =
        discovery::ReadDetailOptions(*fixture.window->context().platform->preferences);
    // The stored options equal the mask that a new loader context would use.
    QCOMPARE(stored.Mask(), window.treePane()->NewLoaderContext().mask);
    QVERIFY(stored.Mask() & discovery::kContentMonitorType);
    // Unchecking Monitor Type enables the UseWMI row again but leaves it checked.
    rows->item(monitor)->setCheckState(Qt::Unchecked);
    QVERIFY(rows->item(wmi)->flags() & Qt::ItemIsEnabled);
    QCOMPARE(rows->item(wmi)->checkState(), Qt::Checked);
  }
};

}  // namespace
}  // namespace lw::app::ui::test

// Generates the main() that creates the application object and runs every slot of the class.
QTEST_MAIN(lw::app::ui::test::TreePaneTest)
#include "TreePaneTest.moc"
