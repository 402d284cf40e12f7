/*
 * Creates one disabled QAction per tree command from a fixed table, indexed by the command's
 * value, and places those same action objects in several menus and tool bars, so a command shown
 * in a drop-down, the pop-up menu and a tool button is switched on or off in all of them at once.
 * Handle connects a handler and marks the command handled; Update then enables an action only when
 * it is handled and the availability rules allow it, and enables a sub-menu only while one of its
 * actions is enabled. A command nobody handles stays disabled. FillToolBars reads the menus, so it
 * needs the constructor to have run.
 */
#include "gui/window/tree/TreeActions.h"

#include <QToolBar>
#include <QToolButton>

namespace lw::app::ui {
namespace {

using discovery::TreeCommand;

// One row of the table: the command, the object name its action gets, and its caption with the &
// access key.
struct CommandText {
  TreeCommand command;
  const char* name;  // the action's object name
  const char* caption;
};

// The static_assert below checks only the count; a command listed twice would leave another
// command's slot in actions_ null, so each command must appear exactly once.
constexpr CommandText kCommands[] = {
    {TreeCommand::RefreshAll, "aiActionRefreshAll", "&Scan Whole Network"},
    {TreeCommand::RefreshViaDomain, "aiActionRefreshviaDomain", "Scan Network via &Domain Name"},
    {TreeCommand::RefreshViaIpRange, "aiActionRefreshviaIPRange", "Scan Network via &IP Range"},
    {TreeCommand::AddViaIpRange, "aiActionAddMachinesviaIPRange", "Add Machine(s) via IP &Range"},
    {TreeCommand::RefreshSelected, "aiActionRefreshSelected", "Scan Selected"},
    {TreeCommand::UpdateAllSelected, "aiActionUpdateAllSelected", "&All Selected"},
    {TreeCommand::UpdateAged, "aiActionUpdateExistingScanDate30", "&Scan Age > 30 days"},
    {TreeCommand::UpdateCustom, "aiActionUpdateExistingCustom", "&Custom"},
    {TreeCommand::Rename, "aiActionRename", "R&ename"},
    {TreeCommand::FetchNew, "aiActionFetchNew", "&New Machines"},
    {TreeCommand::FetchAged, "aiActionFetchAged30Days", "&Scan Age > 30 days"},
    {TreeCommand::FetchCustom, "aiActionFetchCustom", "&Custom"},
    {TreeCommand::AddMachines, "aiActionAddMachines", "&Add Machine(s)"},
    {TreeCommand::Delete, "aiActionDelete", "Delete"},
    {TreeCommand::IgnoreDeadMachines, "aiIgnoreDeadMachine", "&Ignore Dead Machines"},
    {TreeCommand::AddDescription, "aiAdddescription", "Add &Description"},
    {TreeCommand::EditData, "aiEditData", "Edit D&ata"},
    {TreeCommand::Clear, "aiClear", "&Clear"},
    {TreeCommand::ExpandAll, "aiExpandAll", "Expand All"},
    {TreeCommand::CollapseAll, "aiCollapse", "Collapse All"},
    {TreeCommand::Print, "aiPrintMachineList", "&Print..."},
    {TreeCommand::Preview, "aiPrintPreviewMachineList", "Pre&view..."},
    {TreeCommand::CurrentLoggedOnUser, "aiToolsCurrentloggedonUser", "Current &logged on User"},
    {TreeCommand::NamesToTextAll, "aiToolsAllMachinesToText", "&All Selected"},
    {TreeCommand::NamesToTextConnected, "aiToolsConnectedMachinesToText", "&Connected Selected"},
    {TreeCommand::DisplayRedMachines, "aiToolsDisplayRedMachines", "Displa&y Red Machines"},
    {TreeCommand::AmIMemberOfAdministrators, "aiToolsHaveIAdminRights",
     "Am I Member Of Administrators"},
    {TreeCommand::AddActiveMachinesToQueue, "aiAddActiveMachinesToQueue",
     "Add Active Machines To Queue"},
};
static_assert(std::size(kCommands) == discovery::kTreeCommandCount);

}  // namespace

TreeActions::TreeActions(QWidget* owner) : QObject(owner) {
  for (const CommandText& text : kCommands) {
    auto* action = new QAction(QString::fromLatin1(text.caption), owner);
    action->setObjectName(QString::fromLatin1(text.name));
    // Off until Update finds the command both handled and allowed.
    action->setEnabled(false);
    actions_[static_cast<std::size_t>(text.command)] = action;
  }
  // With WidgetWithChildrenShortcut the Delete and F2 keys act only while focus is in the owner
  // widget or one of its children.
  action(TreeCommand::Delete)->setShortcut(QKeySequence::Delete);
  action(TreeCommand::Delete)->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  action(TreeCommand::Rename)->setShortcut(QKeySequence(Qt::Key_F2));
  action(TreeCommand::Rename)->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  // Access keys: each is unique in its menu, and the drop-downs' among the window's own (the
  // menu bar holds &File and &Settings).
  scan_ = new QMenu(QStringLiteral("S&can Network"), owner);
  for (TreeCommand command : {TreeCommand::RefreshAll, TreeCommand::RefreshSelected})
    scan_->addAction(action(command));
  scan_->addSeparator();
  for (TreeCommand command : {TreeCommand::RefreshViaDomain, TreeCommand::RefreshViaIpRange})
    scan_->addAction(action(command));
  scan_->addSeparator();
  for (TreeCommand command : {TreeCommand::AddMachines, TreeCommand::AddViaIpRange})
    scan_->addAction(action(command));

  fetch_ = new QMenu(QStringLiteral("Fe&tch"), owner);
  for (TreeCommand command :
       {TreeCommand::FetchNew, TreeCommand::FetchAged, TreeCommand::FetchCustom})
    fetch_->addAction(action(command));
  update_ = new QMenu(QStringLiteral("&Update"), owner);
  for (TreeCommand command :
       {TreeCommand::UpdateAllSelected, TreeCommand::UpdateAged, TreeCommand::UpdateCustom})
    update_->addAction(action(command));
  namesToText_ = new QMenu(QStringLiteral("&Machine Names to Text"), owner);
  for (TreeCommand command : {TreeCommand::NamesToTextAll, TreeCommand::NamesToTextConnected})
    namesToText_->addAction(action(command));

  // The pop-up reuses the update_, fetch_ and namesToText_ sub-menus, so those must exist before
  // it is filled.
  popup_ = new QMenu(owner);
  for (TreeCommand command : {TreeCommand::Rename, TreeCommand::Delete, TreeCommand::AddDescription,
                              TreeCommand::IgnoreDeadMachines, TreeCommand::EditData})
    popup_->addAction(action(command));
  popup_->addSeparator();
  popup_->addAction(action(TreeCommand::RefreshSelected));
  popup_->addMenu(update_);
  popup_->addMenu(fetch_);
  popup_->addSeparator();
  for (TreeCommand command :
       {TreeCommand::AddActiveMachinesToQueue, TreeCommand::CurrentLoggedOnUser,
        TreeCommand::AmIMemberOfAdministrators, TreeCommand::DisplayRedMachines})
    popup_->addAction(action(command));
  popup_->addMenu(namesToText_);
  popup_->addSeparator();
  for (TreeCommand command :
       {TreeCommand::ExpandAll, TreeCommand::CollapseAll, TreeCommand::Print, TreeCommand::Preview})
    popup_->addAction(action(command));
}

// Each call adds a connection; handling a command twice makes both handlers run on every trigger.
void TreeActions::Handle(TreeCommand command, std::function<void()> handler) {
  handled_[static_cast<std::size_t>(command)] = true;
  connect(action(command), &QAction::triggered, this,
          [handler = std::move(handler)] { handler(); });
}

void TreeActions::Update(const discovery::TreeCommandState& state) {
  // The command values run from 0 to kTreeCommandCount - 1, the same indices the constructor
  // filled actions_ with.
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    const auto command = static_cast<TreeCommand>(i);
    actions_[i]->setEnabled(handled_[i] && discovery::TreeCommandEnabled(command, state));
  }
  // A sub-menu is open while any of its commands is.
  for (QMenu* menu : {fetch_, update_, namesToText_}) {
    bool any = false;
    for (const QAction* item : menu->actions())
      any = any || item->isEnabled();
    menu->menuAction()->setEnabled(any);
  }
}

void TreeActions::FillToolBars(QToolBar& dropDowns, QToolBar& buttons) const {
  for (QMenu* menu : {scan_, fetch_, update_}) {
    auto* button = new QToolButton(&dropDowns);
    button->setText(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    // The button's object name is the title without & and spaces: "S&can Network" gives
    // "ScanNetworkButton", "Fe&tch" gives "FetchButton".
    button->setObjectName(menu->title().remove(QLatin1Char('&')).remove(QLatin1Char(' ')) +
                          QStringLiteral("Button"));
    dropDowns.addWidget(button);
  }
  // These buttons are the menus' own actions, so they follow the state Update sets.
  for (TreeCommand command : {TreeCommand::ExpandAll, TreeCommand::CollapseAll, TreeCommand::Clear,
                              TreeCommand::AddMachines, TreeCommand::Delete, TreeCommand::Print})
    buttons.addAction(action(command));
}

}  // namespace lw::app::ui
