/*
 * Rescans one domain: the domain's existing records are indexed by name under the table's lock,
 * then each machine the network lists is added in turn, replacing the next unused record with the
 * same name.
 */
#include "discovery/loaders/TLoadDomainDataSetThread.h"

#include <deque>
#include <unordered_map>

#include "discovery/enumerate/VktEnumNet.h"
#include "discovery/machines/MachineNameRules.h"

namespace lw::discovery {

void TLoadSpecificDomainDataSetThread::Execute() {
  ReportNetwork(providerName_);
  TVktEnumNet net(context_.platform);
  net.EnumerateDomain(providerName_, domainName_);
  TVktEnumNetList machines;
  if (!net.GetMachines(providerName_, domainName_, machines)) {
    summary_.nothingFound = true;
    summary_.error =
        "The network gave no machine of the domain " + domainName_ + " (" + net.LastError() + ")";
    return;
  }
  total_ += static_cast<std::int32_t>(machines.size());
  if (StopRequested()) return;

  // The records each machine replaces, in table order: a name listed twice replaces two.
  std::unordered_map<std::string, std::deque<std::int32_t>> known;
  // The key is copied into a std::string because the map uses the default hasher, which cannot
  // look up a string_view directly.
  const auto find = [&](std::string_view name) { return known.find(std::string(name)); };
  {
    MachineTable& table = context_.table;
    // The lock is held only while the index is read; the machines are added after it is released.
    const auto guard = table.Guard();
    for (std::size_t row = 0; row < table.Count(); ++row) {
      if (table.TextAt(row, kFieldDomainName) == domainName_)
        known[table.TextAt(row, kFieldMachineName)].push_back(table.IdAt(row));
    }
  }
  for (const TVktEnumNetItem& machine : machines) {
    if (StopRequested()) return;
    std::optional<std::int32_t> replace;
    // Example: records 7 and 9 both named PC1 give known["PC1"] = {7, 9}. The first listed PC1
    // replaces 7 and the second replaces 9. A third finds the deque empty and is added as a new
    // record.
    if (auto found = find(TrimBlanks(machine.name));
        found != known.end() && !found->second.empty()) {
      replace = found->second.front();
      found->second.pop_front();
    }
    // The name is added as the network gave it, untrimmed, though the lookup used the trimmed
    // form.
    if (!AddMachine(providerName_, domainName_, machine.name, replace)) return;
  }
}

}  // namespace lw::discovery
