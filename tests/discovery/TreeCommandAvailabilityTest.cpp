#include <gtest/gtest.h>

#include "discovery/tree/MachineTree.h"
#include "discovery/tree/TreeCommandAvailability.h"

namespace lw::discovery {
namespace {

TreeCommandState Selected(int image, std::size_t count = 1) {
  TreeCommandState state;
  state.tableEmpty = false;
  state.selectedCount = count;
  state.firstSelectedImage = image;
  return state;
}

TEST(TreeCommandAvailabilityTest, Table) {
  using T = TreeCommand;
  TreeCommandState none;
  none.tableEmpty = false;
  TreeCommandState otherTab = Selected(kImageMachine);
  otherTab.machinesTabActive = false;
  TreeCommandState withDetails = Selected(kImageMachine);
  withDetails.firstSelectedHasDetailRows = true;
  TreeCommandState emptyTable = Selected(kImageMachine);
  emptyTable.tableEmpty = true;

  struct Case {
    const char* name;
    T command;
    TreeCommandState state;
    bool enabled;
  };
  const std::vector<Case> cases{
      {"scan with nothing selected", T::RefreshAll, none, true},
      {"refresh selected needs a node", T::RefreshSelected, none, false},
      {"rename any node", T::Rename, Selected(kImageDetail), true},
      {"fetch: one provider", T::FetchNew, Selected(kImageProvider), true},
      {"fetch: one domain", T::FetchAged, Selected(kImageDomain), true},
      {"fetch: two domains", T::FetchCustom, Selected(kImageDomain, 2), false},
      {"fetch: a machine", T::FetchNew, Selected(kImageMachine), false},
      {"add machines on the machines tab", T::AddMachines, none, true},
      {"add machines elsewhere", T::AddMachines, otherTab, false},
      {"delete a machine", T::Delete, Selected(kImageRedMachine), true},
      {"delete a domain", T::Delete, Selected(kImageDomain), false},
      {"delete on another tab", T::Delete, otherTab, false},
      {"ignore dead: red", T::IgnoreDeadMachines, Selected(kImageRedMachine), true},
      {"ignore dead: reachable", T::IgnoreDeadMachines, Selected(kImageMachine), false},
      {"description on a machine", T::AddDescription, Selected(kImageRedMachine), true},
      {"description on a domain", T::AddDescription, Selected(kImageDomain), false},
      {"edit data needs detail rows", T::EditData, Selected(kImageMachine), false},
      {"edit data with detail rows", T::EditData, withDetails, true},
      {"clear needs a selection", T::Clear, none, false},
      {"clear", T::Clear, Selected(kImageDomain), true},
      {"clear an empty table", T::Clear, emptyTable, false},
      {"expand", T::ExpandAll, none, true},
      {"print an empty table", T::Print, emptyTable, false},
      {"logged on user: one reachable machine", T::CurrentLoggedOnUser, Selected(kImageMachine),
       true},
      {"logged on user: red", T::CurrentLoggedOnUser, Selected(kImageRedMachine), false},
      {"logged on user: two", T::CurrentLoggedOnUser, Selected(kImageMachine, 2), false},
      {"red machines needs a table", T::DisplayRedMachines, emptyTable, false},
      {"active to queue: provider", T::AddActiveMachinesToQueue, Selected(kImageProvider), true},
      {"active to queue: detail row", T::AddActiveMachinesToQueue, Selected(kImageDetail), true},
      {"active to queue: red", T::AddActiveMachinesToQueue, Selected(kImageRedMachine), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TreeCommandEnabled(c.command, c.state), c.enabled);
  }
}

TEST(TreeCommandAvailabilityTest, ALoaderClosesWhatChangesTheTable) {
  TreeCommandState state = Selected(kImageMachine);
  state.firstSelectedHasDetailRows = true;
  state.loaderRunning = true;
  const std::vector<TreeCommand> stillOpen{
      TreeCommand::CurrentLoggedOnUser, TreeCommand::DisplayRedMachines,
      TreeCommand::AmIMemberOfAdministrators, TreeCommand::AddActiveMachinesToQueue};
  for (std::size_t i = 0; i < kTreeCommandCount; ++i) {
    const auto command = static_cast<TreeCommand>(i);
    const bool open = std::find(stillOpen.begin(), stillOpen.end(), command) != stillOpen.end();
    SCOPED_TRACE(i);
    EXPECT_EQ(TreeCommandEnabled(command, state), open);
  }
}

}  // namespace
}  // namespace lw::discovery
