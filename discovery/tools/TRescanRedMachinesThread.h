#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/loaders/TBaseDataSetThread.h"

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
class TRescanRedMachinesThread : public TBaseDataSetThread {
 public:
  TRescanRedMachinesThread(LoaderContext context, std::vector<std::int32_t> ids,
                           ManualConnection connection)
      : TBaseDataSetThread(std::move(context)),
        ids_(std::move(ids)),
        connection_(std::move(connection)) {}
  std::string Description() const override { return "the disconnected machines"; }

  /// The records the rescan reached (read after the thread has ended).
  const std::vector<std::int32_t>& Reached() const { return reached_; }

 protected:
  void Execute() override;

 private:
  /// Rescans one record; true when its machine answered.
  bool Rescan(std::int32_t id, const std::string& machine);

  const std::vector<std::int32_t> ids_;
  const ManualConnection connection_;
  std::vector<std::int32_t> reached_;
};

}  // namespace lw::discovery
