#pragma once

#include <cstddef>
#include <optional>

// Which machine-tree commands are offered: one pure function both front ends call whenever they
// update their commands.
namespace lw::discovery {

enum class TreeCommand {
  RefreshAll,         // "&Refresh All" / "&Scan Whole Network"
  RefreshViaDomain,   // "Refresh via &Domain"
  RefreshViaIpRange,  // "Refresh via &IP Range"
  AddViaIpRange,      // "Add Machine(s) via &IP Range"
  RefreshSelected,    // "Refresh Selected"
  UpdateAllSelected,  // the three Update commands
  UpdateAged,
  UpdateCustom,
  Rename,    // "R&ename"
  FetchNew,  // the three Fetch commands and the "&Fetch" submenu
  FetchAged,
  FetchCustom,
  AddMachines,         // "&Add Machine(s)"
  Delete,              // "Delete"
  IgnoreDeadMachines,  // "&Ignore Dead Machines" (remove the red mark)
  AddDescription,      // "Add &Description"
  EditData,            // "&Edit Data"
  Clear,               // "&Clear"
  ExpandAll,
  CollapseAll,
  Print,                      // "&Print..."
  Preview,                    // "Pre&view..."
  CurrentLoggedOnUser,        // "Current logged on &User"
  NamesToTextAll,             // "&All Selected" of "&Machine Names to Text"
  NamesToTextConnected,       // "&Connected Selected"
  DisplayRedMachines,         // "Displa&y Red Machines"
  AmIMemberOfAdministrators,  // "Am I Member Of Administrators"
  AddActiveMachinesToQueue,   // "Add Active Machines To Queue"
};
inline constexpr std::size_t kTreeCommandCount = 28;

/// What the commands depend on.
struct TreeCommandState {
  bool loaderRunning = false;
  bool machinesTabActive = true;  // the machines tab is the left pane's active page
  bool tableEmpty = true;
  std::size_t selectedCount = 0;
  std::optional<int> firstSelectedImage;  // image index of the first selected node
  bool firstSelectedHasDetailRows = false;
};

/// The availability table, with every command that changes the machine table or starts a
/// loader switched off while a loader runs.
bool TreeCommandEnabled(TreeCommand command, const TreeCommandState& state);

}  // namespace lw::discovery
