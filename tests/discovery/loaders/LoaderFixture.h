#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "discovery/loaders/TreeLoaderControl.h"
#include "discovery/tree/TreeText.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery::test {

/// The owner thread of the tests: tasks posted by loaders run when the test drains them.
class OwnerQueue {
 public:
  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }
  /// Runs tasks until `done` holds.
  void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  void RunPending() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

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
    const auto parent = temp_.path() / ("lab" + std::to_string(++loads_));
    std::filesystem::create_directories(parent);
    const auto folder = lw::test::CopyFixture("lab-basic", parent);
    std::string json = lw::test::ReadText(folder / "lab.json");
    for (const auto& [from, to] : replacements)
      json.replace(json.find(from), from.size(), to);
    lw::test::WriteText(folder / "lab.json", json);
    platform::PlatformOptions options;
    options.labFolder = folder.string();
    options.configFolder = (temp_.path() / "config").string();
    platform_ = platform::CreatePlatform(options);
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
  OwnerQueue owner_;
  RecordingView view_;
  std::unique_ptr<TreeLoaderControl> control_;
  double now_ = 46000.5;  // 2025-12-09 12:00
};

}  // namespace lw::discovery::test
