#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

/// What GetVersionExA reports of the system the program runs on.
struct OsVersionInfo {
  enum class PlatformId : std::uint32_t { Win32s = 0, Windows9x = 1, WindowsNT = 2 };
  PlatformId platform = PlatformId::WindowsNT;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
};

/// A named mutex (CreateMutexA) shared by every thread and process that opens the same name.
class NamedMutex {
 public:
  virtual ~NamedMutex() = default;
  /// WaitForSingleObject: kErrorSuccess when owned, kErrorWaitTimeout after `milliseconds`.
  virtual WinError Wait(std::uint32_t milliseconds) = 0;
  /// ReleaseMutex: kErrorNotOwner when this object does not own it.
  virtual WinError Release() = 0;
};

/// Facts of the computer the program runs on, and the few process-wide services the library
/// takes from the system.
class System {
 public:
  virtual ~System() = default;

  /// GetComputerNameA: the NetBIOS name, in capitals, at most 15 characters.
  virtual std::string ComputerName() = 0;
  /// GetUserNameA: the name of the account the program runs as.
  virtual std::string UserName() = 0;
  /// ExpandEnvironmentStringsA with the program's own environment. A reference to a variable that
  /// does not exist stays as written, as Windows leaves it.
  virtual std::string ExpandEnvironmentStrings(std::string_view text) = 0;
  virtual OsVersionInfo OsVersion() = 0;
  /// The command line, first the program's path.
  virtual std::vector<std::string> CommandLine() = 0;
  /// Full path of the running executable (GetModuleFileNameA of the program).
  virtual std::string ModulePath() = 0;
  virtual WinError CreateNamedMutex(std::string_view name, std::unique_ptr<NamedMutex>* mutex) = 0;
};

}  // namespace lw::platform
