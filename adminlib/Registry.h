#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Registry.h"

namespace lw::adminlib {

/// A registry read that the value's type or size does not allow.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The kinds of value data the registry class tells apart; every other type is Unknown.
enum class RegDataType { Unknown, String, ExpandString, Integer, Binary };

struct RegDataInfo {
  RegDataType regData = RegDataType::Unknown;
  int dataSize = 0;
};

/// The classic registry object: a root key, an access mask, and at most one open key (the current
/// key) with its path below the root. Opening a key closes the one before. A key name with a
/// leading backslash is absolute (below the root); without it, it is relative to the current key
/// when one is open. Reads of the current key's values: ReadString, ReadInteger and
/// ReadBinaryData throw ERegistryException on a missing value or a wrong type.
class TRegistry {
 public:
  explicit TRegistry(platform::Registry& registry, std::uint32_t access = platform::kKeyAllAccess);
  virtual ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  platform::HKey CurrentKey() const { return currentKey_; }
  /// The path of the current key below the root, without a leading backslash.
  const std::string& CurrentPath() const { return currentPath_; }
  platform::HKey RootKey() const { return rootKey_; }
  /// A different root closes the current key (and a root connected to another machine).
  void SetRootKey(platform::HKey root);
  std::uint32_t Access() const { return access_; }
  void SetAccess(std::uint32_t access) { access_ = access; }

  /// Opens the key with the object's access; with canCreate, missing keys are created.
  bool OpenKey(std::string_view key, bool canCreate);
  /// Opens the key for reading with KEY_READ, else with fewer rights; the access that worked
  /// becomes the object's access.
  bool OpenKeyReadOnly(std::string_view key);
  bool KeyExists(std::string_view key);
  /// Deletes the key with all its subkeys.
  bool DeleteKey(std::string_view key);
  void CloseKey();

  bool GetDataInfo(std::string_view name, RegDataInfo& info);
  /// Size in bytes of the value's data (a string's counts its NUL); -1 when the value is missing.
  int GetDataSize(std::string_view name);
  RegDataType GetDataType(std::string_view name);
  bool ValueExists(std::string_view name);
  /// A REG_SZ or REG_EXPAND_SZ up to its first NUL, not expanded; "" for a missing or empty value.
  std::string ReadString(std::string_view name);
  std::int32_t ReadInteger(std::string_view name);
  /// Copies a REG_BINARY (or untyped) value into `buffer` and returns its size; 0 when missing.
  int ReadBinaryData(std::string_view name, std::span<std::uint8_t> buffer);
  std::vector<std::string> GetKeyNames();
  std::vector<std::string> GetValueNames();

 protected:
  platform::Registry& Api() { return registry_; }
  /// A root key obtained from another machine: it replaces the root and is closed with it.
  void AdoptConnectedRoot(platform::HKey root);
  /// Closes the current key and a root key that is not predefined (one obtained from another
  /// machine), leaving the object without a root.
  void ReleaseConnectedRoot();
  void ChangeKey(platform::HKey key, std::string path);
  platform::HKey GetBaseKey(bool relative) const;
  /// The key name without its leading backslash, and whether it was relative.
  static std::string_view SplitKeyName(std::string_view key, bool& relative);
  /// The path a newly opened key gets.
  std::string PathOfOpenedKey(std::string_view name, bool relative) const;
  /// RegQueryValueExA on the current key.
  platform::WinError QueryCurrentValue(std::string_view name, platform::RegData& data);
  /// The buffer values are read into: it grows only when a value does not fit.
  platform::RegData& ValueBuffer() { return valueBuffer_; }

 private:
  platform::HKey GetKey(std::string_view key);

  platform::Registry& registry_;
  platform::HKey rootKey_ = platform::kHKeyCurrentUser;
  bool ownsRootKey_ = false;
  platform::HKey currentKey_ = platform::kNoKey;
  std::string currentPath_;
  std::uint32_t access_;
  platform::RegData valueBuffer_;
};

RegDataType DataTypeToRegData(platform::RegType type);

}  // namespace lw::adminlib
