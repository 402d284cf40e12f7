/*
 * Gives the main window's commands and controls their status tips, which show as the mouse passes
 * over them. Menu items are reached through the window's menu pointers, and the page widgets
 * through its page and status-bar accessors. Tree and queue commands are reached by their object
 * names from kNamedHints. Every path ends in one of the two Hint overloads. These skip a null
 * target, and because setStatusTip replaces any earlier tip, the last call for an object wins.
 */
#include "gui/window/ControlHints.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <utility>

#include "gui/window/MainWindow.h"
#include "gui/window/QueueGrid.h"
#include "gui/window/QueuePage.h"
#include "gui/window/ResultsPage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/TreePane.h"
#include "gui/window/results/FailedComputersArea.h"

namespace lw::app::ui {
namespace {

/// Hints of the controls found by object name: the machine tree's commands and drop-down
/// buttons, and the queue's pop-up commands.
constexpr std::pair<const char*, const char*> kNamedHints[] = {
    {"aiActionRefreshAll", "Scan the whole Windows network and rebuild the machine tree"},
    {"aiActionRefreshviaDomain", "Scan the machines of one named domain"},
    {"aiActionRefreshviaIPRange",
     "Replace the tree with the machines found by reverse lookup over a range of addresses"},
    {"aiActionAddMachinesviaIPRange",
     "Look up the names behind a range of addresses and choose which to add to the tree"},
    {"aiActionRefreshSelected", "Scan the selected machines again and refresh their details"},
    {"aiActionUpdateAllSelected", "Update the details of every selected machine that answers"},
    {"aiActionUpdateExistingScanDate30",
     "Update the selected machines last scanned more than 30 days ago"},
    {"aiActionUpdateExistingCustom",
     "Update the selected machines last scanned more than a number of days ago"},
    {"aiActionRename", "Rename the selected provider, domain or machine"},
    {"aiActionFetchNew", "Add the machines of the selected provider or domain the tree lacks"},
    {"aiActionFetchAged30Days",
     "Add new machines and rescan those last scanned more than 30 days ago"},
    {"aiActionFetchCustom",
     "Add new machines and rescan those last scanned more than a number of days ago"},
    {"aiActionAddMachines", "Type the names of machines to add to the tree"},
    {"aiActionDelete", "Delete the selected machines from the tree"},
    {"aiIgnoreDeadMachine", "Remove the red mark of the selected machines"},
    {"aiAdddescription", "Give the selected machines a description"},
    {"aiEditData", "Edit the stored details of the selected machine"},
    {"aiClear", "Remove every machine from the tree"},
    {"aiExpandAll", "Open every node of the tree"},
    {"aiCollapse", "Close every node of the tree"},
    {"aiPrintMachineList", "Print the whole machine tree"},
    {"aiPrintPreviewMachineList", "Show how the printed machine tree looks"},
    {"aiToolsCurrentloggedonUser", "Show who is logged on to the selected machine"},
    {"aiToolsAllMachinesToText", "Write the names of the selected machines to a text file"},
    {"aiToolsConnectedMachinesToText",
     "Write the names of the selected machines that are not red to a text file"},
    {"aiToolsDisplayRedMachines",
     "List the red machines with the reason each is red; ping or rescan them"},
    {"aiToolsHaveIAdminRights", "Check whether you may administer the selected machines"},
    {"aiAddActiveMachinesToQueue", "Ping the selected machines and queue those that answer"},
    {"ScanNetworkButton", "Scan the network, a domain or an address range into the tree"},
    {"FetchButton", "Add the machines of the selected provider or domain the tree lacks"},
    {"UpdateButton", "Update the details of the selected machines"},
    {"MachineTree",
     "The machines of the network: drag machines, domains or a provider onto the queue"},
    {"aiProcessingDelete", "Remove the selected machines from the queue"},
    {"aiProcessingLoadFromFile", "Replace the queue with a saved machine list"},
    {"aiProcessingMergeFromFile", "Add a saved machine list to the queue"},
    {"aiProcessingSaveToFile", "Save the queue as a machine list"},
};

// A null action is skipped, so a menu entry the window lacks leaves no tip rather than failing.
// The text is read as UTF-8.
void Hint(QAction* action, const char* text) {
  if (action) action->setStatusTip(QString::fromUtf8(text));
}

// Same rule for widgets: a null widget is skipped and the text is read as UTF-8.
void Hint(QWidget* widget, const char* text) {
  if (widget) widget->setStatusTip(QString::fromUtf8(text));
}

}  // namespace

// This needs the window's menus, pages and status bars to be built first. The page and status-bar
// accessors are dereferenced without a check, while menu pointers may be null.
void SetControlHints(MainWindow& window) {
  const MainMenus& menus = window.menus();
  Hint(menus.openEnumFile, "Replace the machine tree with a saved machine file");
  Hint(menus.saveEnumFile, "Save the machine tree to the file it was loaded from");
  Hint(menus.saveEnumFileAs, "Save the machine tree to a file you choose");
  Hint(menus.mergeEnumFile, "Add the machines of a saved machine file to the tree");
  Hint(menus.printMachineList, "Print the whole machine tree");
  Hint(menus.printPreviewMachineList, "Show how the printed machine tree looks");
  Hint(menus.fetchVariables, "Fetch the deployment variables of the queued machines");
  Hint(menus.exit, "Close Linkwright");
  Hint(menus.manageSettings, "Threads, pinging, result views and the start-up machine file");
  Hint(menus.alternateCredentials, "Accounts to administer the machines of a domain with");
  Hint(menus.alwaysOnTop, "Keep this window above every other window");
  // One entry for each of the three definition kinds, in the order of the menu's array.
  Hint(menus.definitionDatabase[0], "Add, edit or delete Normal shortcut definitions");
  Hint(menus.definitionDatabase[1], "Add, edit or delete File Copy shortcut definitions");
  Hint(menus.definitionDatabase[2], "Add, edit or delete Directory Copy shortcut definitions");
  Hint(menus.checkForUpdates, "Ask the update server whether a newer version exists");
  Hint(menus.liveUpdateSettings, "The update server, proxy and schedule of update checks");
  Hint(menus.helpContents, "Open the help");
  Hint(menus.about, "Version, licence and the systems Linkwright runs on");

  // Each name is searched twice because a QAction is not a QWidget. findChildren searches the
  // whole object tree under the window, so every object carrying the name gets the tip. A name
  // with no match costs nothing.
  for (const auto& [name, text] : kNamedHints) {
    const QString objectName = QString::fromLatin1(name);
    for (QAction* action : window.findChildren<QAction*>(objectName))
      Hint(action, text);
    for (QWidget* widget : window.findChildren<QWidget*>(objectName))
      Hint(widget, text);
  }

  // The queue page's own grid, execute button and add-range command are reached through accessors,
  // not by object name.
  QueuePage* queue = window.queuePage();
  Hint(queue->grid(), "The machines an action runs on: drop machines here from the tree");
  Hint(queue->executeButton(), "Create or remove a shortcut on every queued machine");
  Hint(queue->addRangeAction(), "Queue every address of a range");
  // The failed-machines area sits inside the queue page, so it is reached through it.
  FailedComputersArea* failed = queue->failedArea();
  Hint(failed->grid(), "The machines the last runs failed on, with the reason");
  Hint(failed->reApplyButton(), "Queue the failed machines and run their action again");
  Hint(failed->managementButton(), "Delete, clear, load, save or merge the failed machines");
  // The results page and the tree pane are reached through the window's own accessors.
  Hint(window.resultsPage()->tabs(), "What each machine of the last run did");
  Hint(window.treePane()->treeCancel(), "Stop the running scan");
  Hint(window.treePane()->machineCount(), "How many machines the tree holds");
  // The right status bar holds the action's cancel button and both counters.
  Hint(window.rightStatus()->processingCancel(), "Stop the running action");
  Hint(window.rightStatus()->queued(), "How many machines are queued");
  Hint(window.rightStatus()->results(), "How many result rows the last run left");
  // Only the bottom bar's progress indicator gets a tip.
  Hint(window.bottomStatus()->progress(), "Progress of the running scan");
}

}  // namespace lw::app::ui
