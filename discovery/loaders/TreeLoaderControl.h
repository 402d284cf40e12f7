#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "discovery/filters/MachineFilter.h"
#include "discovery/loaders/LoaderReports.h"
#include "discovery/loaders/TBaseDataSetThread.h"
#include "discovery/machines/MachineTable.h"
#include "discovery/tree/MachineTree.h"

namespace lw::discovery {

/// Queues a task to run on the thread that owns the machine table and tree. Callable from any
/// thread; never blocks for long.
using PostToOwner = std::function<void(std::function<void()> task)>;

/// What the owner shows of a loader. Every call comes on the owner thread.
class TreeLoaderView {
 public:
  virtual ~TreeLoaderView() = default;
  virtual void LoaderProgress(int /*percent*/) {}
  /// The status pane's text ("Building ... Network Information", "Processing Machine: ...", or
  /// "" to clear it).
  virtual void LoaderStatus(std::string_view /*text*/) {}
  /// The tree changed (a batch placed or a rebuild).
  virtual void TreeChanged() {}
  /// The loader ended (or was abandoned by a hard stop): the last call for it.
  virtual void LoaderEnded(const TBaseDataSetThread& /*loader*/, const LoaderSummary& /*summary*/) {
  }
};

enum class LoaderStop { Normal, Hard };

/// The tree's side of the loader threads, on the owner thread: starts one loader at a time,
/// brings the tree up to date with each batch of changed records, rebuilds it when a scan ends,
/// and stops a loader normally or hard. A hard stop abandons the loader (it is never killed):
/// its end is reported at once, the tree is rebuilt from what the table holds, and the thread
/// finishes its current step alone.
class TreeLoaderControl {
 public:
  TreeLoaderControl(MachineTable& table, MachineTree& tree, const FilterConditions& filter,
                    PostToOwner post, TreeLoaderView& view);
  /// Stops a running loader normally and waits for every loader thread, abandoned ones too.
  ~TreeLoaderControl();
  TreeLoaderControl(const TreeLoaderControl&) = delete;
  TreeLoaderControl& operator=(const TreeLoaderControl&) = delete;

  /// Starts the loader; refused (false) while one runs.
  bool Start(std::unique_ptr<TBaseDataSetThread> loader);
  /// Normal: the loader stops between machines and ends as usual. Hard: see above; waits for a
  /// record write in progress, so the caller must not hold the table's lock.
  void CancelThread(LoaderStop stop);
  bool IsThreadRunning() const;
  /// The running loader, or null.
  const TBaseDataSetThread* RunningLoader() const;
  /// Abandoned loaders whose thread has not ended yet.
  std::size_t AbandonedLoaders() const;
  /// Blocks until every abandoned loader's thread has ended.
  void WaitForAbandonedLoaders();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lw::discovery
