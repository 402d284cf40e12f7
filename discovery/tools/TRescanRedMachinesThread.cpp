#include "discovery/tools/TRescanRedMachinesThread.h"

#include "adminlib/NetConnections.h"
#include "adminlib/Profiles.h"

namespace lw::discovery {

bool TRescanRedMachinesThread::RescanMachine(std::int32_t id, const std::string& machine) {
  ReportStage(LoaderStage::Starting, "\\\\" + machine);
  bool connected = false;
  if (connection_.enabled) {
    // The typed logon goes first: a registry connection under the current user, even a refused
    // one, leaves a session that makes Windows refuse any other logon there (1219).
    connected = adminlib::AddNetworkConnection(context_.platform, machine, connection_.user,
                                               connection_.password, 0);
    if (!connected && !adminlib::CanConnectRemoteRegistry(context_.platform, machine)) return false;
  }
  const bool reached = TRefreshDataSetThread::RescanMachine(id, machine);
  if (connected) adminlib::CancelNetworkConnection(context_.platform, machine, true);
  if (reached) reached_.push_back(id);
  return reached;
}

}  // namespace lw::discovery
