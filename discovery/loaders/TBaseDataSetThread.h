#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "discovery/details/MachineDetails.h"
#include "discovery/loaders/LoaderReports.h"
#include "discovery/machines/ChangeBatch.h"
#include "discovery/machines/MachineTable.h"
#include "platform/Platform.h"

namespace lw::discovery {

/// What every loader works with.
struct LoaderContext {
  platform::Platform& platform;
  MachineTable& table;
  /// The detail options (DataContentFlag layout) the scan collects.
  std::uint32_t mask = kContentScanned;
  /// Local now as a date-time value; tests set the day.
  std::function<double()> now;
  /// How changed record IDs are batched for the owner.
  std::size_t batchIds = 256;
  std::chrono::milliseconds batchDelay{100};
};

/// The base of the loader threads that fill the machine table. A loader holds the table's lock
/// only while it writes one record (never while it waits for the network), posts what it
/// changed as batches of record IDs and never touches the tree: the owner builds it.
///
/// Stops: RequestStop is honoured between machines (an enumeration or one machine's details
/// run to their end). Abandon is the hard stop: once it returns the loader writes nothing more
/// to the table; the thread ends on its own after its current step, and its owner discards
/// what it still reports except the record IDs it changed. Finished is reported exactly once,
/// by the thread, as its last report.
class TBaseDataSetThread {
 public:
  virtual ~TBaseDataSetThread();  // asks the thread to stop and waits for it
  TBaseDataSetThread(const TBaseDataSetThread&) = delete;
  TBaseDataSetThread& operator=(const TBaseDataSetThread&) = delete;

  /// Runs the work on a thread of its own, reporting to `reports`.
  void Start(std::shared_ptr<LoaderReports> reports);
  /// The work on the calling thread (what Start's thread runs).
  void Run(std::shared_ptr<LoaderReports> reports);
  void RequestStop() { stop_.request_stop(); }
  /// The hard stop. Waits for a record write in progress, never for the network.
  void Abandon();
  bool Abandoned() const { return abandoned_; }
  /// Waits for the thread started by Start.
  void Join();

  /// The whole-network, domain and IP-range scans: the owner rebuilds the tree when they end.
  virtual bool RebuildsTree() const { return false; }
  /// What the loader is, for messages ("whole network", "domain CORP", ...).
  virtual std::string Description() const = 0;

 protected:
  explicit TBaseDataSetThread(LoaderContext context);

  /// The loader's own work; fills summary_.
  virtual void Execute() = 0;

  bool StopRequested() const { return stop_.stop_requested(); }
  std::stop_token StopToken() const { return stop_.get_token(); }
  double Now() const;

  void ReportProgress();
  void ReportNetwork(std::string_view provider);
  void ReportStage(LoaderStage stage, std::string_view text);

  /// Runs `write` under the table's lock unless the loader was abandoned; false then.
  bool WriteTable(const std::function<void()>& write);
  /// A record this loader appended, rewrote or deleted (for the owner's next batch).
  void Changed(std::int32_t id) { batch_->Add(id); }
  /// Empties the table (the owner hears of every record gone); false when abandoned.
  bool ClearTable();

  /// Checks a name the network gave: the trimmed name, or nullopt when it is refused (the
  /// refusal goes into the summary).
  std::optional<std::string> CheckedName(std::string_view name);
  /// The details of one machine; the stages go to the owner with \\NAME.
  MachineDetails Collect(std::string_view machine, std::uint32_t mask, RegistryConnect connect);

  /// Adds one machine a scan found: its details as the mask asks, then one record appended.
  /// With `replace`, the record it replaces is deleted in the same step (so a stop loses none).
  /// Counts it done and reports the progress. False when the loader was abandoned.
  bool AddMachine(std::string_view provider, std::string_view domain, std::string_view machine,
                  std::optional<std::int32_t> replace = std::nullopt);

  LoaderContext context_;
  std::int32_t done_ = 0;
  std::int32_t total_ = 0;
  LoaderSummary summary_;

 private:
  std::shared_ptr<LoaderReports> reports_;
  std::unique_ptr<ChangeBatch> batch_;
  std::stop_source stop_;
  std::atomic<bool> abandoned_{false};
  std::thread thread_;
};

}  // namespace lw::discovery
