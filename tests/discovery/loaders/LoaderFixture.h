#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/run/OwnerThread.h"
#include "discovery/loaders/TreeLoaderControl.h"
#include "discovery/tree/TreeText.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "tests/discovery/FixtureLab.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery::test {

/// What the owner was told.
struct RecordingView : TreeLoaderView {
  void LoaderStatus(std::string_view text) override {
    statuses.emplace_back(text);
    if (onStatus) onStatus(text);
  }
  void TreeChanged() override { ++treeChanges; }
  void LoaderEnded(const TBaseDataSetThread&, const LoaderSummary& s) override {
    ++ends;
    summary = s;
  }

  std::vector<std::string> statuses;
  std::function<void(std::string_view)> onStatus;
  int treeChanges = 0;
  int ends = 0;
  LoaderSummary summary;
};

/// A copy of the fixture lab behind a platform, run from ADMINPC, with a machine table, its
/// tree and the loader control.
class LoaderTest : public ::testing::Test {
 protected:
  /// Each pair replaces the first occurrence of a text in lab.json.
  void Load(const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
    platform_ = LoadFixtureLab(temp_.path() / ("lab" + std::to_string(++loads_)),
                               temp_.path() / "config", replacements);
  }

  void SetUp() override {
    Load();
    control_ = std::make_unique<TreeLoaderControl>(
        table_, tree_, filter_,
        [this](std::function<void()> task) { owner_.Post(std::move(task)); }, view_);
  }
  void TearDown() override { control_.reset(); }

  LoaderContext Context(std::uint32_t mask = kContentScanned) {
    LoaderContext context{*platform_, table_, mask, {}};
    context.now = [this] { return now_; };
    return context;
  }

  /// Starts the loader and runs the owner until it has ended.
  LoaderSummary Run(std::unique_ptr<TBaseDataSetThread> loader) {
    const int ends = view_.ends;
    EXPECT_TRUE(control_->Start(std::move(loader)));
    owner_.RunUntil([&] { return view_.ends > ends; });
    return view_.summary;
  }

  /// "DOMAIN\MACHINE" of every record, in table order, with " [red]" after red ones.
  std::vector<std::string> Machines() {
    const auto guard = table_.Guard();
    std::vector<std::string> names;
    for (std::size_t row = 0; row < table_.Count(); ++row) {
      const MachineRecord r = table_.ReadRow(row);
      names.push_back(r.domain + "\\" + r.machine + (r.IsRed() ? " [red]" : ""));
    }
    return names;
  }

  MachineRecord Record(const std::string& machine) {
    const auto guard = table_.Guard();
    for (std::size_t row = 0; row < table_.Count(); ++row) {
      MachineRecord r = table_.ReadRow(row);
      if (r.machine == machine) return r;
    }
    ADD_FAILURE() << machine << " is not in the table";
    return {};
  }

  std::int32_t Add(MachineRecord record) {
    const auto guard = table_.Guard();
    return table_.Append(record);
  }

  lw::test::TempDir temp_;
  int loads_ = 0;
  std::shared_ptr<platform::Platform> platform_;
  MachineTable table_;
  MachineTree tree_;
  FilterConditions filter_;
  app::TaskQueue owner_;
  RecordingView view_;
  std::unique_ptr<TreeLoaderControl> control_;
  double now_ = 46000.5;  // 2025-12-09 12:00
};

}  // namespace lw::discovery::test
