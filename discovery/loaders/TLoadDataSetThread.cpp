/*
 * Walks the browse list at machine level and adds each machine it returns, emptying the table only
 * once the walk has yielded a first machine.
 */
#include "discovery/loaders/TLoadDataSetThread.h"

#include "discovery/enumerate/VktEnumNet.h"

namespace lw::discovery {

void TLoadDataSetThread::Execute() {
  ReportNetwork("");
  TVktEnumNet net(context_.platform);
  net.Enumerate(TVktEnumNet::kMachineLevel);
  total_ = net.MachineCount();
  TVktEnumNetRec rec;
  if (!net.FindFirst(rec)) {
    summary_.nothingFound = true;
    summary_.error = "The network gave no machine (" + net.LastError() + ")";
    return;
  }
  // A stop here leaves the table untouched, and a failed ClearTable ends the scan before anything
  // is added.
  if (StopRequested() || !ClearTable()) return;
  do {
    if (StopRequested()) return;
    if (!AddMachine(rec.ProviderName, rec.DomainName, rec.MachineName)) return;
  } while (net.FindNext(rec));
}

}  // namespace lw::discovery
