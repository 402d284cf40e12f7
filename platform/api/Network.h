#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

// NETRESOURCE display types and scopes the program uses.
inline constexpr std::uint32_t kResourceDisplayTypeGeneric = 0;
inline constexpr std::uint32_t kResourceDisplayTypeDomain = 1;
inline constexpr std::uint32_t kResourceDisplayTypeServer = 2;
inline constexpr std::uint32_t kResourceDisplayTypeNetwork = 6;

/// NETRESOURCEA, the fields the program reads.
struct NetResource {
  std::uint32_t scope = 0;
  std::uint32_t type = 0;
  std::uint32_t displayType = 0;
  std::uint32_t usage = 0;
  std::string localName;
  std::string remoteName;
  std::string comment;
  std::string provider;
};

/// The bytes one entry takes in WNetEnumResourceA's buffer: the 32-byte NETRESOURCEA and each of
/// its texts that is not empty, with its terminating zero.
std::uint32_t NetResourceSize(const NetResource& resource);

using EnumHandle = std::uint64_t;

/// The WNet functions: the browse walk and authenticated connections. A connection belongs to
/// the whole logon session, so every thread sees every other thread's connections.
class Network {
 public:
  virtual ~Network() = default;
  /// WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, container): no container walks the
  /// providers; a provider gives its domains; a domain gives its machines.
  virtual WinError OpenEnum(const NetResource* container, EnumHandle* handle) = 0;
  /// WNetEnumResourceA: appends up to `count` entries that fit, with their texts, in a buffer of
  /// `bufferSize` bytes (NetResourceSize each); ERROR_MORE_DATA when not even the next one fits,
  /// ERROR_NO_MORE_ITEMS at the end.
  virtual WinError EnumResource(EnumHandle handle, std::uint32_t count, std::uint32_t bufferSize,
                                std::vector<NetResource>* entries) = 0;
  virtual WinError CloseEnum(EnumHandle handle) = 0;
  /// WNetGetLastErrorA after an ERROR_EXTENDED_ERROR.
  virtual WinError GetLastExtendedError(std::string* description, std::string* provider) = 0;

  /// WNetAddConnection2A with no local name. `user` empty = the current identity; a null
  /// password pointer = the user's default password.
  virtual WinError AddConnection(std::string_view remoteName, const std::string* password,
                                 std::string_view user, std::uint32_t flags) = 0;
  virtual WinError CancelConnection(std::string_view remoteName, std::uint32_t flags,
                                    bool force) = 0;
  /// WNetGetProviderNameA(WNNC_NET_LANMAN).
  virtual WinError GetLanmanProviderName(std::string* name) = 0;
};

}  // namespace lw::platform
