/*
 * Sets up the machine-tool commands on their own copy of the fixture lab, in a temporary folder,
 * with a machine table, tree and filter. Context() hands the commands lambdas that capture this,
 * so each command sees the fixture's current selection, mask and table at the time it runs. Tests
 * shape the data with Add and Select before calling a command. They follow a started loader
 * through WaitForLoader and through the loadersEnded count kept by LoaderEnded, whose end is
 * reported through the owner thread. The message and file dialog hooks are set back to null when
 * the fixture is destroyed.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "discovery/loaders/TreeLoaderControl.h"
#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "gui/widgets/QtOwnerThread.h"
#include "gui/window/machines/MachineToolCommands.h"
#include "tests/discovery/FixtureLab.h"
#include "tests/ui_support/DialogSeams.h"

namespace lw::app::ui::test {

/// The machine tools over a machine table and tree of their own, on a copy of the fixture lab,
/// with every message and file dialog answered through the seams.
class MachineToolsFixture : public discovery::TreeLoaderView {
 public:
  /// `labChanges`: texts of lab.json replaced before the lab loads.
  explicit MachineToolsFixture(
      const std::vector<std::pair<std::string, std::string>>& labChanges = {})
      : seams(lw::test::DialogSeams::Install()),
        platform(discovery::test::LoadFixtureLab(temp.path() / "lab", temp.path() / "config",
                                                 labChanges)),
        control(
            table, tree, filter, [this](std::function<void()> task) { owner.Post(task); }, *this),
        commands(Context()) {}
  // Both global dialog hooks are reset to null here, so dialogs shown after this fixture is gone
  // no longer reach it.
  ~MachineToolsFixture() override {
    adminlib::SetMessageDialogs(nullptr);
    widgets::SetFileDialogs(nullptr);
  }

  // Builds a context whose members read the fixture at call time rather than copying it, so
  // changes to selection or mask after the commands are built still take effect.
  MachineToolsContext Context() {
    MachineToolsContext context;
    context.platform = platform.get();
    context.parent = parent.get();
    context.machines = &table;
    context.collectSelected = [this](bool includeRed) {
      return discovery::CollectSelectedMachines(table, tree, selection, includeRed);
    };
    // With no selection this gives nullopt; otherwise it gives the record id of the first selected
    // node, so the order passed to Select decides which record is used.
    context.firstSelectedRecord = [this]() -> std::optional<std::int32_t> {
      if (selection.empty()) return std::nullopt;
      return tree.Node(selection.front()).recordId;
    };
    context.recordsChanged = [this](const std::vector<std::int32_t>& ids) {
      discovery::UpdateTree(table, tree, filter, ids);
    };
    // The rebuild counter lets a test check how many full rebuilds a command asked for; UpdateTree
    // through recordsChanged is not counted.
    context.rebuildTree = [this] {
      ++rebuilds;
      discovery::BuildTree(table, tree, filter);
    };
    // The loader goes to the control, which was given this fixture as its view, so the loader's
    // end arrives in LoaderEnded.
    context.startLoader = [this](std::unique_ptr<discovery::TBaseDataSetThread> loader) {
      return control.Start(std::move(loader));
    };
    context.optionMask = [this] { return mask; };
    // A fixed time keeps results that depend on "now" the same on every run.
    context.now = [] { return 46000.5; };
    return context;
  }

  /// Appends a machine of CORP and shows it in the tree.
  std::int32_t Add(const std::string& machine, std::uint32_t flags,
                   const std::string& domain = "CORP") {
    // Builds a record from the given machine name, flags and domain, always with the same
    // provider.
    discovery::MachineRecord record;
    record.provider = "Microsoft Windows Network";
    record.domain = domain;
    record.machine = machine;
    record.flags = flags;
    std::int32_t id = 0;
    {
      // The guard covers only the append and is released before the tree is updated with the new
      // id.
      const auto guard = table.Guard();
      id = table.Append(record);
    }
    discovery::UpdateTree(table, tree, filter, std::vector<std::int32_t>{id});
    return id;
  }
  // Replaces the selection with the tree nodes of the given record ids, in the order given.
  void Select(std::initializer_list<std::int32_t> ids) {
    selection.clear();
    for (const std::int32_t id : ids)
      selection.push_back(tree.MachineNode(id));
  }
  // Scans every row under the table guard and returns the first whose machine name matches
  // exactly, so "xp01" does not find "XP01".
  std::optional<discovery::MachineRecord> Find(const std::string& machine) {
    const auto guard = table.Guard();
    for (std::size_t row = 0; row < table.Count(); ++row) {
      if (table.TextAt(row, discovery::kFieldMachineName) == machine) return table.ReadRow(row);
    }
    return std::nullopt;
  }
  /// Runs the event loop until the loader started has ended.
  bool WaitForLoader() {
    // Polls for up to 20000 ms and returns false if the loader is still running by then.
    return QTest::qWaitFor([this] { return !control.IsThreadRunning(); }, 20000);
  }

  void LoaderEnded(const discovery::TBaseDataSetThread&, const discovery::LoaderSummary&) override {
    ++loadersEnded;
  }

  lw::test::TempDir temp;
  std::shared_ptr<lw::test::DialogSeams> seams;
  std::shared_ptr<platform::Platform> platform;
  discovery::MachineTable table;
  discovery::MachineTree tree;
  discovery::FilterConditions filter;
  widgets::QtOwnerThread owner;
  discovery::TreeLoaderControl control;
  std::vector<discovery::NodeId> selection;
  // Default option mask given to the commands through optionMask; a test may change it before
  // running a command.
  std::uint32_t mask = discovery::kContentScanned | discovery::kContentIPAddress;
  int rebuilds = 0;
  int loadersEnded = 0;
  /// The tools' windows are its children: they go before the table they show.
  std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
  // Declared last because members are built in declaration order: Context() in the constructor
  // needs platform, parent, table and the rest to exist already.
  MachineToolCommands commands;
};

}  // namespace lw::app::ui::test
