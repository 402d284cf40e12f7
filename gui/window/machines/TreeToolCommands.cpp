/*
 * Builds a MachineToolsContext over a TreePane and binds the pane's tree commands, its scan-age
 * question and its fetchEnded signal to a new MachineToolCommands. Every context callback captures
 * the pane by reference and reads its machines, tree, selection and options when called, not when
 * wired. The tools object is created with the pane as its QObject parent and returned to the
 * caller.
 */
#include "gui/window/machines/TreeToolCommands.h"

#include "discovery/loaders/LocalClock.h"
#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "gui/window/TreePane.h"
#include "gui/window/machines/MachineToolCommands.h"

namespace lw::app::ui {

MachineToolCommands* ConnectMachineTools(TreePane& pane) {
  MachineToolsContext context;
  context.platform = &pane.platform();
  context.machines = &pane.machines();
  context.parent = &pane;
  // The includeRed flag is passed straight on to CollectSelectedMachines.
  context.collectSelected = [&pane](bool includeRed) {
    return discovery::CollectSelectedMachines(pane.machines(), pane.tree(), pane.Selection(),
                                              includeRed);
  };
  context.firstSelectedRecord = [&pane]() -> std::optional<std::int32_t> {
    const std::vector<discovery::NodeId> selection = pane.Selection();
    if (selection.empty()) return std::nullopt;
    // Only the first selected node counts, and its recordId is returned as it is.
    return pane.tree().Node(selection.front()).recordId;
  };
  context.recordsChanged = [&pane](const std::vector<std::int32_t>& ids) {
    // Only the given IDs are updated in the tree, under the pane's filter and inside ChangeTree;
    // the count is refreshed afterwards.
    pane.ChangeTree(
        [&] { discovery::UpdateTree(pane.machines(), pane.tree(), pane.filter(), ids); });
    pane.RefreshCount();
  };
  context.rebuildTree = [&pane] {
    pane.Rebuild();
    pane.RefreshCount();
  };
  context.startLoader = [&pane](std::unique_ptr<discovery::TBaseDataSetThread> loader) {
    return pane.StartLoader(std::move(loader));
  };
  // The mask comes from a fresh loader context of the pane, so each call follows the pane's
  // current options.
  context.optionMask = [&pane] { return pane.NewLoaderContext().mask; };
  context.now = discovery::LocalNow;

  auto* tools = new MachineToolCommands(std::move(context), &pane);
  using discovery::TreeCommand;
  TreeActions& actions = pane.actions();
  actions.Handle(TreeCommand::AddMachines, [tools] { tools->AddMachines(); });
  actions.Handle(TreeCommand::RefreshViaDomain, [tools] { tools->ScanDomain(); });
  actions.Handle(TreeCommand::RefreshViaIpRange, [tools] { tools->ScanIpRange(); });
  actions.Handle(TreeCommand::AddViaIpRange, [tools] { tools->AddViaIpRange(); });
  actions.Handle(TreeCommand::DisplayRedMachines, [tools] { tools->DisplayRedMachines(); });
  actions.Handle(TreeCommand::AmIMemberOfAdministrators,
                 [tools] { tools->AmIMemberOfAdministrators(); });
  actions.Handle(TreeCommand::CurrentLoggedOnUser, [tools] { tools->CurrentLoggedOnUser(); });
  actions.Handle(TreeCommand::NamesToTextAll, [tools] { tools->MachineNamesToText(true); });
  actions.Handle(TreeCommand::NamesToTextConnected, [tools] { tools->MachineNamesToText(false); });
  actions.Handle(TreeCommand::EditData, [tools] { tools->EditData(); });
  // The caption's prefix chooses the form: a caption starting with "Update" (case-sensitive) asks
  // the update question, any other caption the fetch question.
  pane.SetScanAgeQuestion([tools](const QString& caption) {
    return tools->AskScanAge(caption.startsWith(QStringLiteral("Update")));
  });
  // tools is the context object, so the connection ends when tools is destroyed.
  QObject::connect(&pane, &TreePane::fetchEnded, tools,
                   [tools](double since) { tools->ShowFetchedMachines(since); });
  return tools;
}

}  // namespace lw::app::ui
