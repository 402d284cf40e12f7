#pragma once

#include <string>
#include <vector>

#include "platform/api/System.h"

namespace lw::platform::posix {

/// The System facility of a POSIX host: its own computer and user names, environment and
/// executable, and named mutexes made of lock files.
class PosixSystem : public System {
 public:
  explicit PosixSystem(std::vector<std::string> commandLine);

  /// The host name up to its first dot, in capitals, cut to 15 characters.
  std::string ComputerName() override;
  /// The login name of the effective user, else $USER.
  std::string UserName() override;
  std::string ExpandEnvironmentStrings(std::string_view text) override;
  /// Windows NT 6.1 (see the definition for why).
  OsVersionInfo OsVersion() override;
  std::vector<std::string> CommandLine() override;
  std::string ModulePath() override;
  WinError CreateNamedMutex(std::string_view name, std::unique_ptr<NamedMutex>* mutex) override;

 private:
  std::vector<std::string> commandLine_;
};

}  // namespace lw::platform::posix
