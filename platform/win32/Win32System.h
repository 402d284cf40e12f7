#pragma once

#include <string>
#include <vector>

#include "platform/api/System.h"

namespace lw::platform::win32 {

/// The System facility of Windows: its own names, environment, version and executable, and
/// kernel named mutexes.
class Win32System : public System {
 public:
  explicit Win32System(std::vector<std::string> commandLine);

  std::string ComputerName() override;
  std::string UserName() override;
  std::string ExpandEnvironmentStrings(std::string_view text) override;
  OsVersionInfo OsVersion() override;
  std::vector<std::string> CommandLine() override;
  std::string ModulePath() override;
  WinError CreateNamedMutex(std::string_view name, std::unique_ptr<NamedMutex>* mutex) override;

 private:
  std::vector<std::string> commandLine_;
};

}  // namespace lw::platform::win32
