#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "adminlib/MachineRegistry.h"
#include "adminlib/OsFacts.h"
#include "platform/Platform.h"

namespace lw::adminlib {

/// What one worker keeps of one machine while it processes it, and nothing longer: the machine's
/// registry connections with the keys opened through them (MachineRegistry), and the facts found
/// once: its OS kind and its last logged-on user. The worker makes one for its machine, passes it
/// down and closes it at its closing steps; the operations that take a machine name make one of
/// their own for the one call, so they still open and close their own connections.
class MachineContext {
 public:
  MachineContext(platform::Platform& p, std::string_view machine);
  ~MachineContext();
  MachineContext(const MachineContext&) = delete;
  MachineContext& operator=(const MachineContext&) = delete;

  /// The platform to call about this machine: its registry keeps this machine's connections.
  platform::Platform& Platform() { return platform_; }
  /// The machine as given (with or without its backslashes).
  const std::string& Machine() const { return machine_; }
  /// Closes every key kept open and both connections; the facts are kept.
  void Close() { registry_->Close(); }
  bool Connected(platform::HKey root) const { return registry_->Connected(root); }

  /// The OS kind once it was read.
  struct OsFacts {
    OsKind kind = OsKind::Unknown;
  };
  std::optional<OsFacts> os;

  /// The last logged-on user and their SID once found, whether found or not.
  struct LastUser {
    std::string user;
    std::string domain;
    std::string sid;
    bool found = false;
  };
  std::optional<LastUser> lastUser;
  /// Whether that user is logged on now; forgotten when a hive is mounted or unmounted.
  std::optional<bool> loggedOn;
  /// Whether that user's hive is mounted under HKEY_USERS\<SID> without a logon; forgotten
  /// likewise.
  std::optional<bool> lastUserHiveMounted;

  /// Whether the machine is the computer the program runs on (no connection to keep).
  bool IsLocal() const { return local_; }

 private:
  std::shared_ptr<MachineRegistry> registry_;
  platform::Platform platform_;
  std::string machine_;
  bool local_;
};

}  // namespace lw::adminlib
