/*
 * Handlers for the tree's edit, view and print commands, registered with the pane's TreeActions by
 * ConnectTreeEditCommands. Each editing handler reads the pane's selection, asks the user where it
 * needs to, and makes its change inside pane.ChangeTree so the view's expansion and selection come
 * back after the model changes. Delete and Clear do nothing while the pane's thread runs.
 */
#include "gui/window/tree/TreeEditCommands.h"

#include <string>

#include "adminlib/MessageDialogs.h"
#include "discovery/tree/TreeCommands.h"
#include "gui/widgets/InputBoxes.h"
#include "gui/window/TreePane.h"
#include "gui/window/tree/TreePrinting.h"

namespace lw::app::ui {
namespace {

using discovery::TreeCommand;

void Rename(TreePane& pane) {
  const std::vector<discovery::NodeId> selection = pane.Selection();
  if (selection.empty()) return;
  // Only the first selected node is renamed; the input box starts with its current caption.
  const discovery::NodeId node = selection.front();
  const std::optional<QString> name = widgets::CurrentInputBoxes().Ask(
      &pane, {QStringLiteral("Rename"), QStringLiteral("Enter a new name"),
              QString::fromStdString(pane.tree().Node(node).caption)});
  // A cancelled box or an empty name leaves the node unchanged.
  if (!name || name->isEmpty()) return;
  std::string error;
  pane.ChangeTree([&] {
    error = discovery::RenameNode(pane.machines(), pane.tree(), node, name->toStdString());
  });
  // RenameNode's error is kept and shown only after ChangeTree has returned, so the tree is
  // already rebuilt when the message appears.
  if (!error.empty()) adminlib::ShowError(error);
}

void Delete(TreePane& pane) {
  if (pane.IsThreadRunning() || pane.Selection().empty()) return;
  if (!adminlib::ConfirmYesNo("Delete selected items?", "Delete itmes")) return;
  // The selection is read again after the confirmation, and that is what DeleteSelected gets.
  const std::vector<discovery::NodeId> selection = pane.Selection();
  pane.ChangeTree([&] { discovery::DeleteSelected(pane.machines(), pane.tree(), selection); });
}

void AddDescription(TreePane& pane) {
  const std::optional<QString> text = widgets::CurrentInputBoxes().Ask(
      &pane, {QStringLiteral("Description"), QStringLiteral("Enter a new description"), {}});
  // Only a cancelled box stops here; an empty text is still set as the description of every
  // selected node.
  if (!text) return;
  const std::vector<discovery::NodeId> selection = pane.Selection();
  pane.ChangeTree([&] {
    discovery::SetDescription(pane.machines(), pane.tree(), selection, text->toStdString());
  });
}

void IgnoreDeadMachines(TreePane& pane) {
  const std::vector<discovery::NodeId> selection = pane.Selection();
  // No confirmation and no thread check here, unlike Delete and Clear.
  pane.ChangeTree([&] { discovery::RemoveRedMark(pane.machines(), pane.tree(), selection); });
}

void Clear(TreePane& pane) {
  if (pane.IsThreadRunning()) return;
  if (!adminlib::ConfirmYesNo("Continue clearing all data?", "Clearing Data")) return;
  pane.ChangeTree([&] { discovery::ClearAll(pane.machines(), pane.tree()); });
}

}  // namespace

void ConnectTreeEditCommands(TreePane& pane) {
  TreeActions& actions = pane.actions();
  actions.Handle(TreeCommand::Rename, [&pane] { Rename(pane); });
  actions.Handle(TreeCommand::Delete, [&pane] { Delete(pane); });
  actions.Handle(TreeCommand::AddDescription, [&pane] { AddDescription(pane); });
  actions.Handle(TreeCommand::IgnoreDeadMachines, [&pane] { IgnoreDeadMachines(pane); });
  actions.Handle(TreeCommand::Clear, [&pane] { Clear(pane); });
  actions.Handle(TreeCommand::ExpandAll, [&pane] { pane.view()->ExpandAll(); });
  actions.Handle(TreeCommand::CollapseAll, [&pane] { pane.view()->CollapseAll(); });
  actions.Handle(TreeCommand::Print, [&pane] { PrintTree(pane, false); });
  actions.Handle(TreeCommand::Preview, [&pane] { PrintTree(pane, true); });
}

}  // namespace lw::app::ui
