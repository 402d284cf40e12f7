#include "discovery/tools/TRescanRedMachinesThread.h"

#include "adminlib/NetConnections.h"
#include "adminlib/Profiles.h"
#include "discovery/loaders/MachineMerge.h"

namespace lw::discovery {

void TRescanRedMachinesThread::Execute() {
  total_ = static_cast<std::int32_t>(ids_.size());
  for (const std::int32_t id : ids_) {
    if (StopRequested()) return;
    ++done_;
    std::optional<MachineRecord> known;
    {
      const auto guard = context_.table.Guard();
      known = context_.table.Find(id);
    }
    const std::optional<std::string> name = known ? CheckedName(known->machine) : std::nullopt;
    if (name) {
      ReportStage(LoaderStage::Starting, "\\\\" + *name);
      bool connected = false;
      bool skip = false;
      if (connection_.enabled) {
        // The typed logon goes first: a registry connection under the current user, even a
        // refused one, leaves a session that makes Windows refuse any other logon there (1219).
        connected = adminlib::AddNetworkConnection(context_.platform, *name, connection_.user,
                                                   connection_.password, 0);
        skip = !connected && !adminlib::CanConnectRemoteRegistry(context_.platform, *name);
      }
      if (!skip && Rescan(id, *name)) reached_.push_back(id);
      if (connected) adminlib::CancelNetworkConnection(context_.platform, *name, true);
      if (Abandoned()) return;
    }
    ReportProgress();
  }
}

bool TRescanRedMachinesThread::Rescan(std::int32_t id, const std::string& machine) {
  const MachineDetails details = Collect(machine, context_.mask, RegistryConnect::Always);
  bool rewritten = false;
  WriteTable([&] {
    std::optional<MachineRecord> record = context_.table.Find(id);
    if (!record) return;  // deleted meanwhile
    MergeRescan(*record, details, RescanMode::Refresh, Now());
    rewritten = context_.table.Update(*record);
  });
  if (!rewritten) return false;
  Changed(id);
  ++summary_.written;
  return !details.Disconnected();
}

}  // namespace lw::discovery
