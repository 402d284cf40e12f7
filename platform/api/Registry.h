#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

/// An open registry key. Values below 0x80000000 are handles a backend gave out; the predefined
/// root keys carry their Windows values.
using HKey = std::uint64_t;

inline constexpr HKey kNoKey = 0;
inline constexpr HKey kHKeyClassesRoot = 0x80000000;
inline constexpr HKey kHKeyCurrentUser = 0x80000001;
inline constexpr HKey kHKeyLocalMachine = 0x80000002;
inline constexpr HKey kHKeyUsers = 0x80000003;

inline bool IsPredefinedKey(HKey key) {
  return key >= 0x80000000 && key <= 0x80000006;
}

// Access masks.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyReadWrite = 0x2001F;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100;

/// Registry value types, with their Windows numbers.
enum class RegType : std::uint32_t {
  None = 0,
  Sz = 1,
  ExpandSz = 2,
  Binary = 3,
  Dword = 4,
  DwordBigEndian = 5,
  Link = 6,
  MultiSz = 7,
  ResourceList = 8,
  FullResourceDescriptor = 9,
  ResourceRequirementsList = 10,
  Qword = 11,
};

/// Value data as the "A" functions hand it out: string types are UTF-8 with their terminating
/// NUL (REG_MULTI_SZ: each string NUL-terminated, then one more NUL); other types are raw bytes.
struct RegData {
  RegType type = RegType::None;
  std::vector<std::uint8_t> bytes;
};

/// Security attributes passed to key creation; the descriptor is self-relative.
struct SecurityAttributes {
  std::vector<std::uint8_t> selfRelativeDescriptor;
  bool inheritHandle = false;
};

/// The Win32 registry functions (RegConnectRegistryA, RegOpenKeyExA, ...). Paths use
/// backslashes; a subkey path is relative to the key given.
class Registry {
 public:
  virtual ~Registry() = default;

  /// RegConnectRegistryA: `machine` empty means the local computer; otherwise the name with or
  /// without leading backslashes. Only HKEY_LOCAL_MACHINE and HKEY_USERS can be connected.
  virtual WinError ConnectRegistry(std::string_view machine, HKey root, HKey* result) = 0;
  virtual WinError OpenKey(HKey parent, std::string_view subKey, std::uint32_t access,
                           HKey* result) = 0;
  /// RegCreateKeyExA: creates every missing key of the path, as written. `created` (optional)
  /// tells whether the last key was new.
  virtual WinError CreateKey(HKey parent, std::string_view subKey, std::uint32_t access,
                             const SecurityAttributes* security, HKey* result, bool* created) = 0;
  /// RegDeleteKeyA: the key must have no subkeys.
  virtual WinError DeleteKey(HKey parent, std::string_view subKey) = 0;
  virtual WinError CloseKey(HKey key) = 0;

  /// RegQueryValueExA. An empty name is the key's default value.
  virtual WinError QueryValue(HKey key, std::string_view name, RegData* data) = 0;
  virtual WinError SetValue(HKey key, std::string_view name, const RegData& data) = 0;
  virtual WinError DeleteValue(HKey key, std::string_view name) = 0;
  /// Names of the subkeys (RegEnumKeyExA until ERROR_NO_MORE_ITEMS).
  virtual WinError EnumKeys(HKey key, std::vector<std::string>* names) = 0;
  /// Names of the values (RegEnumValueA until ERROR_NO_MORE_ITEMS).
  virtual WinError EnumValues(HKey key, std::vector<std::string>* names) = 0;

  /// RegLoadKeyA: mounts the hive file (a path as the registry's machine sees it) under
  /// `key`\`subKey`; `key` is HKEY_USERS or HKEY_LOCAL_MACHINE of a machine.
  virtual WinError LoadKey(HKey key, std::string_view subKey, std::string_view file) = 0;
  /// RegUnLoadKeyA.
  virtual WinError UnLoadKey(HKey key, std::string_view subKey) = 0;
};

}  // namespace lw::platform
