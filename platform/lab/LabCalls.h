#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace lw::platform::lab {

// What the lab charges for the remote calls, in round trips, following what the Windows
// transports do (docs/lab-format.md, "Round trips"). Each name is one round trip of one call, as
// the benchmark reports them.
namespace calls {
// RegConnectRegistry: the \PIPE\winreg open on the machine's IPC$, the RPC bind, then the
// OpenHKLM or OpenHKU call. Closing the connected root ends the connection and is not charged.
inline constexpr std::string_view kRegPipeOpen = "RegConnectRegistry: named pipe open";
inline constexpr std::string_view kRegBind = "RegConnectRegistry: RPC bind";
inline constexpr std::string_view kRegRootOpen = "RegConnectRegistry: root open";
inline constexpr std::string_view kRegOpenKey = "RegOpenKeyEx";
inline constexpr std::string_view kRegCreateKey = "RegCreateKeyEx";
inline constexpr std::string_view kRegCloseKey = "RegCloseKey";
inline constexpr std::string_view kRegDeleteKey = "RegDeleteKey";
inline constexpr std::string_view kRegQueryValue = "RegQueryValueEx";
inline constexpr std::string_view kRegSetValue = "RegSetValueEx";
inline constexpr std::string_view kRegDeleteValue = "RegDeleteValue";
// One call per subkey or value, and the last one that answers "no more items".
inline constexpr std::string_view kRegEnumKey = "RegEnumKeyEx";
inline constexpr std::string_view kRegEnumValue = "RegEnumValue";
inline constexpr std::string_view kRegLoadKey = "RegLoadKey";
inline constexpr std::string_view kRegUnLoadKey = "RegUnLoadKey";

// Files on a share: each SMB request is one round trip.
inline constexpr std::string_view kFileCreate = "CreateFile";
inline constexpr std::string_view kFileRead = "ReadFile";
inline constexpr std::string_view kFileWrite = "WriteFile";
inline constexpr std::string_view kFileFlush = "FlushFileBuffers";
inline constexpr std::string_view kFileClose = "CloseHandle (file)";
inline constexpr std::string_view kFileAttributes = "GetFileAttributes";
inline constexpr std::string_view kFileSetAttributes = "SetFileAttributes";
inline constexpr std::string_view kFileCreateDirectory = "CreateDirectory";
inline constexpr std::string_view kFileRemoveDirectory = "RemoveDirectory";
inline constexpr std::string_view kFileDelete = "DeleteFile";
inline constexpr std::string_view kFileFind = "FindFirstFile";
inline constexpr std::string_view kFileCopy = "CopyFile";
inline constexpr std::string_view kFileMove = "MoveFile";

inline constexpr std::string_view kScOpenManager = "OpenSCManager";
inline constexpr std::string_view kScCall = "service call";
// Closing a manager or service handle is a call of its own (RCloseServiceHandle), as the wire
// shows.
inline constexpr std::string_view kScClose = "CloseServiceHandle";
inline constexpr std::string_view kEcho = "IcmpSendEcho";
inline constexpr std::string_view kNetApiCall = "NetApi call";
inline constexpr std::string_view kLsaCall = "LSA call";
inline constexpr std::string_view kNetworkCall = "WNetAddConnection2";
// A WMI query: the connection to the machine's namespace and the query travel as one exchange.
inline constexpr std::string_view kWmiQuery = "WMI query";
}  // namespace calls

/// Round trips counted by call over every machine but the local computer. Thread-safe.
class CallLedger {
 public:
  void Add(std::string_view call);
  std::map<std::string, std::uint64_t> Snapshot() const;
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::uint64_t, std::less<>> counts_;
};

}  // namespace lw::platform::lab
