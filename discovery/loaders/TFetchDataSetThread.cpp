/*
 * A loader that lists one named domain of a provider, or every domain the provider gives, and
 * appends the machines the table lacks. In aged mode it also rescans, in Refresh mode, known
 * machines whose ScanDate is more than days_ old. For each domain, FetchDomain snapshots the known
 * names under the table's guard. It then enumerates and collects details without the guard, taking
 * it again for each single write. FetchedMachines lists the records updated at or after a moment.
 */
#include "discovery/loaders/TFetchDataSetThread.h"

#include <cmath>
#include <unordered_map>

#include "discovery/enumerate/VktEnumNet.h"
#include "discovery/loaders/MachineMerge.h"
#include "tables/DateTime.h"

namespace lw::discovery {
namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

/// The table keeps moments to the millisecond: a record written in the fetch's first
/// millisecond must not count as older than the fetch.
double WholeMilliseconds(double moment) {
  constexpr double kPerDay = 86400000.0;
  // For example, a moment 0.4 ms past a whole millisecond rounds down to that millisecond.
  return std::floor(moment * kPerDay) / kPerDay;
}

struct KnownMachine {
  std::int32_t id = 0;
  std::optional<double> scanDate;
};

}  // namespace

// The start moment is taken when the loader is built, not when it starts.
TFetchDataSetThread::TFetchDataSetThread(LoaderContext context, std::string providerName,
                                         std::string domainName, bool agedMode, std::int16_t days)
    : TBaseDataSetThread(std::move(context)),
      providerName_(std::move(providerName)),
      domainName_(std::move(domainName)),
      agedMode_(agedMode),
      days_(days),
      startMoment_(WholeMilliseconds(Now())) {}

void TFetchDataSetThread::Execute() {
  TVktEnumNet net(context_.platform);
  std::vector<std::string> domains;
  if (!domainName_.empty()) {
    net.EnumerateDomain(providerName_, domainName_);
    domains.push_back(domainName_);
  } else {
    net.EnumerateProvider(providerName_, TVktEnumNet::kMachineLevel);
    TVktEnumNetList list;
    // A failed domain listing leaves the list empty, so the run ends as nothing found.
    if (net.GetDomains(providerName_, list))
      for (const TVktEnumNetItem& item : list)
        domains.push_back(item.name);
  }
  for (const std::string& domain : domains) {
    if (StopRequested()) return;
    FetchDomain(net, domain);
  }
  // A stop before any domain's machines were listed also leaves total_ at 0 and is reported as
  // nothing found.
  if (total_ == 0) {
    summary_.nothingFound = true;
    summary_.error =
        "The network gave no machine of " + Description() + " (" + net.LastError() + ")";
  }
}

void TFetchDataSetThread::FetchDomain(const TVktEnumNet& net, const std::string& domain) {
  // What the table holds of the domain, by name ignoring case (the first record wins).
  std::unordered_map<std::string, KnownMachine> known;
  {
    // The guard is held only while the snapshot is read, never during the enumeration below.
    const auto guard = context_.table.Guard();
    const MachineTable& table = context_.table;
    const std::string folded = Upper(domain);
    for (std::size_t row = 0; row < table.Count(); ++row) {
      if (Upper(table.TextAt(row, kFieldDomainName)) != folded) continue;
      const MachineRecord record = table.ReadRow(row);
      known.try_emplace(Upper(record.machine), KnownMachine{record.id, record.scanDate});
    }
  }
  TVktEnumNetList machines;
  // A domain whose machines cannot be listed is skipped without an error and adds nothing to
  // total_.
  if (!net.GetMachines(providerName_, domain, machines)) return;
  total_ += static_cast<std::int32_t>(machines.size());
  const double today = tables::DateOf(Now());

  for (const TVktEnumNetItem& machine : machines) {
    if (StopRequested()) return;
    // Counted before the name check, so refused names also count as done.
    ++done_;
    const std::optional<std::string> name = CheckedName(machine.name);
    if (!name) continue;
    const auto found = known.find(Upper(*name));
    if (found == known.end()) {
      const MachineDetails details =
          Collect(*name, context_.mask, RegistryConnect::WhenDetailsAsked);
      const MachineRecord record = ScannedRecord(providerName_, domain, *name, details, Now());
      std::int32_t added = 0;
      if (!WriteTable([&] { added = context_.table.Append(record); })) return;
      // A name the network lists twice is added once.
      known.try_emplace(Upper(*name), KnownMachine{added, record.scanDate});
      Changed(added);
      ++summary_.written;
      continue;
    }
    const std::optional<double>& scanDate = found->second.scanDate;
    // A known machine is rescanned only in aged mode when it is old enough. With days_ 7 and
    // ScanDate on day D, day D+7 skips it and day D+8 rescans it. A record without a ScanDate is
    // always rescanned, while records added in this run carry today's date and are skipped.
    if (!agedMode_ || (scanDate && !(today > tables::DateOf(*scanDate) + days_))) {
      ReportStage(LoaderStage::Starting, "\\\\" + *name);
      continue;
    }
    const MachineDetails details = Collect(*name, context_.mask, RegistryConnect::WhenDetailsAsked);
    const std::int32_t id = found->second.id;
    bool rewritten = false;
    const bool written = WriteTable([&] {
      // Read again under the lock, because the record may have changed or gone since the snapshot;
      // if it is gone, nothing is written.
      std::optional<MachineRecord> record = context_.table.Find(id);
      if (!record) return;
      MergeRescan(*record, details, RescanMode::Refresh, Now());
      rewritten = context_.table.Update(*record);
    });
    if (!written) return;
    if (rewritten) {
      // The snapshot's date is renewed so that a name the network lists twice is not rescanned
      // twice.
      found->second.scanDate = tables::DateOf(Now());
      Changed(id);
      ++summary_.written;
    }
  }
}

std::vector<std::int32_t> FetchedMachines(const MachineTable& table, double since) {
  std::vector<std::int32_t> ids;
  for (std::size_t row = 0; row < table.Count(); ++row) {
    const MachineRecord record = table.ReadRow(row);
    // Records without a LastUpdateDateTime are left out.
    if (record.lastUpdateDateTime && *record.lastUpdateDateTime >= since) ids.push_back(record.id);
  }
  return ids;
}

}  // namespace lw::discovery
