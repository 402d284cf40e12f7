#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/loaders/TRefreshDataSetThread.h"

namespace lw::discovery {

/// Typed credentials for machines whose registry does not answer under the current identity.
struct ManualConnection {
  bool enabled = false;
  std::string user;
  std::string password;
};

/// The refresh of the disconnected-machines list: rescans each record by ID as "Scan Selected"
/// does. With a manual connection, each machine is first connected with the typed credentials;
/// when that logon fails and the current user cannot reach the registry either, the machine is
/// skipped. The typed session is cancelled once the machine is rescanned, so it does not
/// outlive the refresh.
class TRescanRedMachinesThread : public TRefreshDataSetThread {
 public:
  TRescanRedMachinesThread(LoaderContext context, std::vector<std::int32_t> ids,
                           ManualConnection connection)
      : TRefreshDataSetThread(std::move(context), std::move(ids), RescanMode::Refresh),
        connection_(std::move(connection)) {}
  std::string Description() const override { return "the disconnected machines"; }

  /// The records the rescan reached (read after the thread has ended).
  const std::vector<std::int32_t>& Reached() const { return reached_; }

 protected:
  bool RescanMachine(std::int32_t id, const std::string& machine) override;

 private:
  const ManualConnection connection_;
  std::vector<std::int32_t> reached_;
};

}  // namespace lw::discovery
