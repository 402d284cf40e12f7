/*
 * Runs one loader's Execute on a thread of its own and gives derived loaders the shared steps:
 * table writes under the table's guard, changed IDs gathered into a ChangeBatch, and the reports.
 * Run creates reports_ and batch_ before Execute, so Changed and the Report helpers work only
 * inside Run. Abandon and WriteTable share the abandoned_ flag and the table's guard, so no write
 * starts once Abandon returns. Run ends with one Finished.
 */
#include "discovery/loaders/TBaseDataSetThread.h"

#include <exception>
#include <utility>

#include "discovery/loaders/LocalClock.h"
#include "discovery/loaders/MachineMerge.h"
#include "discovery/machines/MachineNameRules.h"

namespace lw::discovery {

TBaseDataSetThread::TBaseDataSetThread(LoaderContext context) : context_(std::move(context)) {
  if (!context_.now) context_.now = LocalNow;
}

TBaseDataSetThread::~TBaseDataSetThread() {
  RequestStop();
  Join();
}

void TBaseDataSetThread::Start(std::shared_ptr<LoaderReports> reports) {
  // The thread uses this object; the destructor's Join keeps the object alive until the thread
  // ends.
  thread_ =
      std::thread([this, reports = std::move(reports)]() mutable { Run(std::move(reports)); });
}

void TBaseDataSetThread::Run(std::shared_ptr<LoaderReports> reports) {
  reports_ = std::move(reports);
  batch_ = std::make_unique<ChangeBatch>(
      [this](std::vector<std::int32_t> ids) { reports_->RecordsChanged(std::move(ids)); },
      context_.batchIds, context_.batchDelay);
  // An exception from Execute becomes the summary's error, and the flush and Finished below still
  // run.
  try {
    Execute();
  } catch (const std::exception& error) {
    // A loader always reports its end; what went wrong goes with it.
    summary_.error = error.what();
  }
  batch_->Flush();
  summary_.batchesPosted = batch_->BatchesPosted();
  // A stop request still pending after Execute counts as stopped, even when Execute did not set
  // the flag.
  summary_.stopped = summary_.stopped || StopRequested();
  summary_.total = total_;
  reports_->Finished(summary_);
}

void TBaseDataSetThread::Abandon() {
  RequestStop();
  // Taken so that a write in progress completes first and none starts after.
  const auto guard = context_.table.Guard();
  abandoned_ = true;
}

void TBaseDataSetThread::Join() {
  // Skipped on the loader's own thread, where joining itself would throw instead of waiting.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

double TBaseDataSetThread::Now() const {
  return context_.now();
}

void TBaseDataSetThread::ReportProgress() {
  reports_->Progress(ProgressPercent(done_, total_));
}

void TBaseDataSetThread::ReportNetwork(std::string_view provider) {
  reports_->NetworkStatus(provider);
}

void TBaseDataSetThread::ReportStage(LoaderStage stage, std::string_view text) {
  reports_->MachineStage(stage, text);
}

bool TBaseDataSetThread::WriteTable(const std::function<void()>& write) {
  if (abandoned_) return false;
  const auto guard = context_.table.Guard();
  // Checked again under the lock, because Abandon may have set the flag while this thread waited
  // for the lock.
  if (abandoned_) return false;
  write();
  return true;
}

bool TBaseDataSetThread::ClearTable() {
  std::vector<std::int32_t> gone;
  const bool written = WriteTable([&] {
    gone = context_.table.Ids();
    context_.table.Clear();
  });
  // Reported after the lock is released. When the loader was abandoned, `gone` stays empty and
  // nothing is reported.
  for (const std::int32_t id : gone)
    Changed(id);
  return written;
}

std::optional<std::string> TBaseDataSetThread::CheckedName(std::string_view name) {
  CheckedMachineName checked = CheckMachineName(name);
  if (!checked.ok()) {
    summary_.refusedNames.push_back(std::move(checked.error));
    return std::nullopt;
  }
  return std::move(checked.name);
}

MachineDetails TBaseDataSetThread::Collect(std::string_view machine, std::uint32_t mask,
                                           RegistryConnect connect) {
  const std::string unc = "\\\\" + std::string(machine);
  ReportStage(LoaderStage::Starting, unc);
  // Each detail stage is reported as the LoaderStage of the same numeric value.
  return CollectMachineDetails(context_.platform, machine, mask, connect, [&](DetailStage stage) {
    ReportStage(static_cast<LoaderStage>(stage), unc);
  });
}

bool TBaseDataSetThread::AddMachine(std::string_view provider, std::string_view domain,
                                    std::string_view machine, std::optional<std::int32_t> replace) {
  const std::optional<std::string> name = CheckedName(machine);
  // A refused name writes nothing, yet it still counts as done, so the progress reaches its end.
  if (name) {
    const MachineDetails details = Collect(*name, context_.mask, RegistryConnect::WhenDetailsAsked);
    const MachineRecord record = ScannedRecord(provider, domain, *name, details, Now());
    std::int32_t added = 0;
    bool replaced = false;
    const bool written = WriteTable([&] {
      // replaced stays false when there is no `replace` or the delete fails; then only the new ID
      // is reported.
      replaced = replace && context_.table.Delete(*replace);
      added = context_.table.Append(record);
    });
    // An abandoned loader leaves done_ and the progress as they were.
    if (!written) return false;
    if (replaced) Changed(*replace);
    Changed(added);
    ++summary_.written;
  }
  ++done_;
  ReportProgress();
  return true;
}

}  // namespace lw::discovery
