#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"
#include "platform/smb/rpc/Ndr.h"
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb::rpc {

/// The remote registry interface (winreg, on the pipe of the same name).
SyntaxId WinregInterface();

/// What QueryInfoKey tells of a key.
struct WinregKeyInfo {
  std::uint32_t subKeys = 0;
  std::uint32_t maxSubKeyBytes = 0;
  std::uint32_t values = 0;
  std::uint32_t maxValueNameBytes = 0;
  std::uint32_t maxValueBytes = 0;
  std::uint64_t lastWriteTime = 0;  // FILETIME
};

/// The winreg operations over a bound channel, each encoded and decoded by hand. Every call
/// answers the transport's or the fault's code when the exchange failed, else the operation's
/// own status; an answer that does not decode is RPC_X_BAD_STUB_DATA.
class WinregClient {
 public:
  explicit WinregClient(RpcChannel& channel) : channel_(channel) {}

  WinError OpenLocalMachine(std::uint32_t access, ContextHandle* key);
  WinError OpenUsers(std::uint32_t access, ContextHandle* key);
  WinError OpenKey(const ContextHandle& parent, std::string_view subKey, std::uint32_t access,
                   ContextHandle* key);
  /// `created` tells whether the key was new.
  WinError CreateKey(const ContextHandle& parent, std::string_view subKey, std::uint32_t access,
                     ContextHandle* key, bool* created);
  WinError CloseKey(ContextHandle* key);
  WinError DeleteKey(const ContextHandle& parent, std::string_view subKey);
  /// The value's type and data; asks once more with room enough when the first buffer was short.
  WinError QueryValue(const ContextHandle& key, std::string_view name, std::uint32_t* type,
                      std::vector<std::uint8_t>* data);
  WinError SetValue(const ContextHandle& key, std::string_view name, std::uint32_t type,
                    const std::vector<std::uint8_t>& data);
  WinError DeleteValue(const ContextHandle& key, std::string_view name);
  /// The name of subkey `index`; ERROR_NO_MORE_ITEMS past the last.
  WinError EnumKey(const ContextHandle& key, std::uint32_t index, std::uint16_t nameBytes,
                   std::string* name);
  /// The name of value `index`; ERROR_NO_MORE_ITEMS past the last.
  WinError EnumValue(const ContextHandle& key, std::uint32_t index, std::uint16_t nameBytes,
                     std::string* name);
  WinError QueryInfoKey(const ContextHandle& key, WinregKeyInfo* info);
  WinError LoadKey(const ContextHandle& key, std::string_view subKey, std::string_view file);
  WinError UnLoadKey(const ContextHandle& key, std::string_view subKey);

 private:
  WinError OpenHive(std::uint16_t opnum, std::uint32_t access, ContextHandle* key);
  /// Sends the call; on success `reader` holds the answer's stub.
  WinError Exchange(std::uint16_t opnum, const NdrWriter& request);
  WinError StatusOnly(std::uint16_t opnum, const NdrWriter& request);

  RpcChannel& channel_;
  std::vector<std::uint8_t> answer_;
};

}  // namespace lw::platform::smb::rpc
