/*
 * Decides whether a machine-tree command is offered, from a snapshot of the window's state and
 * with no side effects. A running loader is checked first and closes all but four commands. The
 * rest depend on the selection count, the image of the first selected node, the active tab and
 * whether the table is empty.
 */
#include "discovery/tree/TreeCommandAvailability.h"

#include "discovery/tree/MachineTree.h"

namespace lw::discovery {
namespace {

/// Commands that change the machine table, start a loader or sit on the machines tab's tool bar
/// or the pop-up entries closed while a loader runs.
bool ClosedWhileLoading(TreeCommand command) {
  // These four stay open while a loader runs; any other enumerator falls to the default and is
  // closed.
  switch (command) {
    case TreeCommand::CurrentLoggedOnUser:
    case TreeCommand::DisplayRedMachines:
    case TreeCommand::AmIMemberOfAdministrators:
    case TreeCommand::AddActiveMachinesToQueue:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool TreeCommandEnabled(TreeCommand command, const TreeCommandState& state) {
  if (state.loaderRunning && ClosedWhileLoading(command)) return false;
  const bool selected = state.selectedCount > 0 && state.firstSelectedImage.has_value();
  // -2 matches no image constant, so with no known image every kind comparison below fails; the
  // Fetch and CurrentLoggedOnUser cases rely on this instead of checking selected.
  const int first = state.firstSelectedImage.value_or(-2);
  const bool firstIsMachine = selected && IsMachineImage(first);
  switch (command) {
    case TreeCommand::RefreshAll:
    case TreeCommand::RefreshViaDomain:
    case TreeCommand::RefreshViaIpRange:
    case TreeCommand::AddViaIpRange:
      return true;
    case TreeCommand::RefreshSelected:
    case TreeCommand::UpdateAllSelected:
    case TreeCommand::UpdateAged:
    case TreeCommand::UpdateCustom:
    case TreeCommand::Rename:
    case TreeCommand::NamesToTextAll:
    case TreeCommand::NamesToTextConnected:
      return selected;
    case TreeCommand::FetchNew:
    case TreeCommand::FetchAged:
    case TreeCommand::FetchCustom:
      return state.selectedCount == 1 && (first == kImageProvider || first == kImageDomain);
    case TreeCommand::AddMachines:
      return state.machinesTabActive;
    case TreeCommand::Delete:
      return state.machinesTabActive && firstIsMachine;
    case TreeCommand::IgnoreDeadMachines:
      return selected && first == kImageRedMachine;
    case TreeCommand::AddDescription:
      return firstIsMachine;
    case TreeCommand::EditData:
      return selected && first == kImageMachine && state.firstSelectedHasDetailRows;
    case TreeCommand::Clear:
      return state.machinesTabActive && selected && !state.tableEmpty;
    case TreeCommand::ExpandAll:
    case TreeCommand::CollapseAll:
    case TreeCommand::Print:
    case TreeCommand::Preview:
      return state.machinesTabActive && !state.tableEmpty;
    case TreeCommand::CurrentLoggedOnUser:
      return state.selectedCount == 1 && first == kImageMachine;
    case TreeCommand::DisplayRedMachines:
      return selected && !state.tableEmpty;
    case TreeCommand::AmIMemberOfAdministrators:
    case TreeCommand::AddActiveMachinesToQueue:
      // Passes a provider (0), machine (1), domain (2) or detail row (-1), but not a red machine
      // (3) or the Installed Apps group (63).
      return selected && first < 3;
  }
  // Reached only for a value outside the enumerators, since the switch names every one of them.
  return false;
}

}  // namespace lw::discovery
