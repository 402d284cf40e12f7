/*
 * Picks which records an update rescans, based on how old their scan is. It then rescans a list of
 * records one at a time, collecting details without the lock and merging them into the record
 * inside a table write.
 */
#include "discovery/loaders/TRefreshDataSetThread.h"

#include "tables/DateTime.h"

namespace lw::discovery {

/// The day of `now` is later than the scan date plus the limit (no scan date: always).
static bool OlderThan(const std::optional<double>& scanDate, int limitDays, double now) {
  // Example: for a scan on day 100 with limit 2, the day of now must exceed 102, so day 103 on.
  // With -1 it must exceed 99, so the scan day itself already counts.
  return !scanDate || tables::DateOf(now) > tables::DateOf(*scanDate) + limitDays;
}

std::vector<std::int32_t> MachinesToUpdate(const MachineTable& table,
                                           std::span<const std::int32_t> ids, int limitDays,
                                           double now) {
  std::vector<std::int32_t> chosen;
  for (const std::int32_t id : ids) {
    // IDs no longer in the table are skipped.
    const std::optional<std::size_t> row = table.RowOf(id);
    if (row && OlderThan(table.ReadRow(*row).scanDate, limitDays, now)) chosen.push_back(id);
  }
  return chosen;
}

void TRefreshDataSetThread::Execute() {
  total_ = static_cast<std::int32_t>(ids_.size());
  for (const std::int32_t id : ids_) {
    if (StopRequested()) return;
    // Each ID is counted, even one that is skipped below, so progress still reaches total_.
    ++done_;
    std::optional<MachineRecord> known;
    {
      const auto guard = context_.table.Guard();
      // The record is copied out under the lock, so the slow Collect below runs without holding
      // it.
      known = context_.table.Find(id);
    }
    // A deleted record, or one whose name CheckedName rejects, is skipped but still counted.
    const std::optional<std::string> name = known ? CheckedName(known->machine) : std::nullopt;
    if (name) {
      RescanMachine(id, *name);
      if (Abandoned()) return;
    }
    ReportProgress();
  }
}

bool TRefreshDataSetThread::RescanMachine(std::int32_t id, const std::string& machine) {
  const MachineDetails details = Collect(machine, context_.mask, RegistryConnect::Always);
  // In update mode, a machine that does not answer leaves its record untouched.
  if (mode_ == RescanMode::Update && details.Disconnected()) return false;
  bool rewritten = false;
  const bool written = WriteTable([&] {
    std::optional<MachineRecord> record = context_.table.Find(id);
    if (!record) return;  // deleted meanwhile
    MergeRescan(*record, details, mode_, Now());
    rewritten = context_.table.Update(*record);
  });
  // Only a write that happened and changed the record is reported and counted.
  if (!written || !rewritten) return false;
  Changed(id);
  ++summary_.written;
  // A refresh still writes the record of a machine that did not answer, but returns false for it.
  return !details.Disconnected();
}

}  // namespace lw::discovery
