/*
 * Handlers that start loader threads from the tree, registered by ConnectTreeScanCommands. Each
 * builds a loader from a new loader context plus what its command needs (the whole network, the
 * record IDs of the selected machines, the aged ones among them, or one provider and domain to
 * fetch) and hands it to pane.StartLoader. Update and Fetch each take one optional argument that
 * tells "all", a fixed day count and "ask" apart.
 */
#include "gui/window/tree/TreeScanCommands.h"

#include <memory>

#include "discovery/loaders/LocalClock.h"
#include "discovery/loaders/TFetchDataSetThread.h"
#include "discovery/loaders/TLoadDataSetThread.h"
#include "discovery/loaders/TRefreshDataSetThread.h"
#include "discovery/tree/TreeCommands.h"
#include "gui/window/TreePane.h"

namespace lw::app::ui {
namespace {

using discovery::TreeCommand;

std::vector<std::int32_t> SelectedIds(TreePane& pane) {
  return discovery::CollectSelectedMachines(pane.machines(), pane.tree(), pane.Selection(), true);
}

void ScanWholeNetwork(TreePane& pane) {
  pane.StartLoader(std::make_unique<discovery::TLoadDataSetThread>(pane.NewLoaderContext()));
}

void RefreshSelected(TreePane& pane) {
  pane.StartLoader(std::make_unique<discovery::TRefreshDataSetThread>(
      pane.NewLoaderContext(), SelectedIds(pane), discovery::RescanMode::Refresh));
}

/// `limitDays` -1 takes every selected machine; nullopt asks.
void Update(TreePane& pane, std::optional<int> limitDays) {
  // Custom (nullopt) asks for a day count; a cancelled dialog gives nullopt again and nothing
  // starts.
  if (!limitDays) limitDays = pane.AskScanAge(QStringLiteral("Update with Scan Dates"));
  if (!limitDays) return;
  const std::vector<std::int32_t> selected = SelectedIds(pane);
  std::vector<std::int32_t> ids;
  {
    // The machine table is guarded only while MachinesToUpdate reads it; the guard is released
    // before the loader starts.
    const auto guard = pane.machines().Guard();
    ids = discovery::MachinesToUpdate(pane.machines(), selected, *limitDays, discovery::LocalNow());
  }
  pane.StartLoader(std::make_unique<discovery::TRefreshDataSetThread>(
      pane.NewLoaderContext(), std::move(ids), discovery::RescanMode::Update));
}

/// `days` nullopt fetches new machines only; -1 asks.
void Fetch(TreePane& pane, std::optional<int> days) {
  const std::vector<discovery::NodeId> selection = pane.Selection();
  // Fetch needs exactly one selected node, and it must be a provider or a domain; any other node
  // returns with nothing started.
  if (selection.size() != 1) return;
  const discovery::MachineTree& tree = pane.tree();
  const discovery::TreeNode& node = tree.Node(selection.front());
  std::string provider = node.caption;
  std::string domain;
  // For a domain the provider is its parent's caption; for a provider node the domain stays empty.
  if (node.image == discovery::kImageDomain) {
    provider = tree.Node(node.parent).caption;
    domain = node.caption;
  } else if (node.image != discovery::kImageProvider) {
    return;
  }
  if (days == -1) {
    days = pane.AskScanAge(QStringLiteral("Fetch with Scan Dates"));
    // A cancelled date dialog runs nothing; an empty answer is no "new machines only".
    if (!days) return;
  }
  // has_value tells the loader whether to limit by scan age: New Machines passes false and 0, Scan
  // Age > 30 days passes true and 30.
  pane.StartLoader(std::make_unique<discovery::TFetchDataSetThread>(
      pane.NewLoaderContext(), provider, domain, days.has_value(),
      static_cast<std::int16_t>(days.value_or(0))));
}

}  // namespace

void ConnectTreeScanCommands(TreePane& pane) {
  TreeActions& actions = pane.actions();
  actions.Handle(TreeCommand::RefreshAll, [&pane] { ScanWholeNetwork(pane); });
  actions.Handle(TreeCommand::RefreshSelected, [&pane] { RefreshSelected(pane); });
  // -1 is handed on as the day limit, which Update's comment calls every selected machine.
  actions.Handle(TreeCommand::UpdateAllSelected, [&pane] { Update(pane, -1); });
  actions.Handle(TreeCommand::UpdateAged, [&pane] { Update(pane, 30); });
  actions.Handle(TreeCommand::UpdateCustom, [&pane] { Update(pane, std::nullopt); });
  actions.Handle(TreeCommand::FetchNew, [&pane] { Fetch(pane, std::nullopt); });
  actions.Handle(TreeCommand::FetchAged, [&pane] { Fetch(pane, 30); });
  actions.Handle(TreeCommand::FetchCustom, [&pane] { Fetch(pane, -1); });
}

}  // namespace lw::app::ui
