#include "adminlib/Registry.h"

#include <algorithm>

#include "adminlib/TextFormat.h"

namespace lw::adminlib {
namespace {

constexpr std::uint32_t kStandardRightsRead = 0x20000;

[[noreturn]] void ReadError(std::string_view name) {
  throw ERegistryException(FormatText("Invalid data type for '%s'", {name}));
}

[[noreturn]] void GetDataFailed(std::string_view name) {
  throw ERegistryException(FormatText("Failed to get data for '%s'", {name}));
}

}  // namespace

RegDataType DataTypeToRegData(platform::RegType type) {
  switch (type) {
    case platform::RegType::Sz:
      return RegDataType::String;
    case platform::RegType::ExpandSz:
      return RegDataType::ExpandString;
    case platform::RegType::Dword:
      return RegDataType::Integer;
    case platform::RegType::Binary:
      return RegDataType::Binary;
    default:
      return RegDataType::Unknown;
  }
}

TRegistry::TRegistry(platform::Registry& registry, std::uint32_t access)
    : registry_(registry), access_(access) {}

TRegistry::~TRegistry() {
  CloseKey();
  // A connection to another machine is never left behind, whichever way the object goes.
  if (ownsRootKey_) registry_.CloseKey(rootKey_);
}

void TRegistry::SetRootKey(platform::HKey root) {
  if (root == rootKey_) return;
  CloseKey();
  if (ownsRootKey_) {
    registry_.CloseKey(rootKey_);
    ownsRootKey_ = false;
  }
  rootKey_ = root;
}

void TRegistry::AdoptConnectedRoot(platform::HKey root) {
  SetRootKey(root);
  ownsRootKey_ = true;
}

void TRegistry::ReleaseConnectedRoot() {
  if (rootKey_ == platform::kNoKey || platform::IsPredefinedKey(rootKey_)) return;
  CloseKey();
  registry_.CloseKey(rootKey_);
  ownsRootKey_ = false;
  rootKey_ = platform::kNoKey;
}

void TRegistry::ChangeKey(platform::HKey key, std::string path) {
  CloseKey();
  currentKey_ = key;
  currentPath_ = std::move(path);
}

platform::HKey TRegistry::GetBaseKey(bool relative) const {
  return currentKey_ == platform::kNoKey || !relative ? rootKey_ : currentKey_;
}

std::string_view TRegistry::SplitKeyName(std::string_view key, bool& relative) {
  relative = !key.starts_with('\\');
  if (!relative) key.remove_prefix(1);
  return key;
}

std::string TRegistry::PathOfOpenedKey(std::string_view name, bool relative) const {
  if (currentKey_ != platform::kNoKey && relative) return currentPath_ + "\\" + std::string(name);
  return std::string(name);
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  bool relative = true;
  const std::string_view name = SplitKeyName(key, relative);
  platform::HKey opened = platform::kNoKey;
  const platform::WinError error =
      !canCreate || name.empty()
          ? registry_.OpenKey(GetBaseKey(relative), name, access_, &opened)
          : registry_.CreateKey(GetBaseKey(relative), name, access_, nullptr, &opened, nullptr);
  if (error != platform::kErrorSuccess) return false;
  ChangeKey(opened, PathOfOpenedKey(name, relative));
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  bool relative = true;
  const std::string_view name = SplitKeyName(key, relative);
  // Some keys grant reading values but not the whole of KEY_READ: try less until one works.
  for (std::uint32_t access :
       {platform::kKeyRead,
        kStandardRightsRead | platform::kKeyQueryValue | platform::kKeyEnumerateSubKeys,
        platform::kKeyQueryValue}) {
    platform::HKey opened = platform::kNoKey;
    if (registry_.OpenKey(GetBaseKey(relative), name, access, &opened) == platform::kErrorSuccess) {
      access_ = access;
      ChangeKey(opened, PathOfOpenedKey(name, relative));
      return true;
    }
  }
  return false;
}

platform::HKey TRegistry::GetKey(std::string_view key) {
  bool relative = true;
  const std::string_view name = SplitKeyName(key, relative);
  platform::HKey opened = platform::kNoKey;
  if (registry_.OpenKey(GetBaseKey(relative), name, access_, &opened) != platform::kErrorSuccess) {
    return platform::kNoKey;
  }
  return opened;
}

bool TRegistry::KeyExists(std::string_view key) {
  const std::uint32_t oldAccess = access_;
  access_ = kStandardRightsRead | platform::kKeyQueryValue | platform::kKeyEnumerateSubKeys;
  const platform::HKey opened = GetKey(key);
  access_ = oldAccess;
  if (opened != platform::kNoKey) registry_.CloseKey(opened);
  return opened != platform::kNoKey;
}

bool TRegistry::DeleteKey(std::string_view key) {
  bool relative = true;
  const std::string_view name = SplitKeyName(key, relative);
  const platform::HKey doomed = GetKey(key);
  if (doomed != platform::kNoKey) {
    // RegDeleteKeyA refuses a key with subkeys: remove them first, deepest first.
    const platform::HKey oldKey = currentKey_;
    currentKey_ = doomed;
    std::vector<std::string> subKeys;
    registry_.EnumKeys(doomed, &subKeys);
    for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it)
      DeleteKey(*it);
    currentKey_ = oldKey;
    registry_.CloseKey(doomed);
  }
  return registry_.DeleteKey(GetBaseKey(relative), name) == platform::kErrorSuccess;
}

void TRegistry::CloseKey() {
  if (currentKey_ == platform::kNoKey) return;
  registry_.CloseKey(currentKey_);
  currentKey_ = platform::kNoKey;
  currentPath_.clear();
}

platform::WinError TRegistry::QueryCurrentValue(std::string_view name, platform::RegData& data) {
  if (currentKey_ == platform::kNoKey) return platform::kErrorInvalidHandle;
  return registry_.QueryValue(currentKey_, name, &data);
}

bool TRegistry::GetDataInfo(std::string_view name, RegDataInfo& info) {
  info = RegDataInfo{};
  platform::RegData data;
  if (QueryCurrentValue(name, data) != platform::kErrorSuccess) return false;
  info.regData = DataTypeToRegData(data.type);
  info.dataSize = static_cast<int>(data.bytes.size());
  return true;
}

int TRegistry::GetDataSize(std::string_view name) {
  RegDataInfo info;
  return GetDataInfo(name, info) ? info.dataSize : -1;
}

RegDataType TRegistry::GetDataType(std::string_view name) {
  RegDataInfo info;
  return GetDataInfo(name, info) ? info.regData : RegDataType::Unknown;
}

bool TRegistry::ValueExists(std::string_view name) {
  RegDataInfo info;
  return GetDataInfo(name, info);
}

std::string TRegistry::ReadString(std::string_view name) {
  platform::RegData& data = valueBuffer_;
  if (QueryCurrentValue(name, data) != platform::kErrorSuccess || data.bytes.empty()) return {};
  const RegDataType type = DataTypeToRegData(data.type);
  if (type != RegDataType::String && type != RegDataType::ExpandString) ReadError(name);
  const auto nul = std::find(data.bytes.begin(), data.bytes.end(), std::uint8_t{0});
  return std::string(data.bytes.begin(), nul);
}

std::int32_t TRegistry::ReadInteger(std::string_view name) {
  platform::RegData data;
  // A value larger than an integer does not fit the buffer: RegQueryValueExA fails.
  if (QueryCurrentValue(name, data) != platform::kErrorSuccess ||
      data.bytes.size() > sizeof(std::int32_t)) {
    GetDataFailed(name);
  }
  if (DataTypeToRegData(data.type) != RegDataType::Integer) ReadError(name);
  std::uint8_t bytes[4] = {};
  std::copy(data.bytes.begin(), data.bytes.end(), bytes);
  const std::uint32_t value =
      bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return static_cast<std::int32_t>(value);
}

int TRegistry::ReadBinaryData(std::string_view name, std::span<std::uint8_t> buffer) {
  RegDataInfo info;
  if (!GetDataInfo(name, info)) return 0;
  const bool binary = info.regData == RegDataType::Binary || info.regData == RegDataType::Unknown;
  if (!binary || static_cast<std::size_t>(info.dataSize) > buffer.size()) ReadError(name);
  platform::RegData data;
  if (QueryCurrentValue(name, data) != platform::kErrorSuccess ||
      data.bytes.size() > buffer.size()) {
    GetDataFailed(name);
  }
  std::copy(data.bytes.begin(), data.bytes.end(), buffer.begin());
  return static_cast<int>(data.bytes.size());
}

std::vector<std::string> TRegistry::GetKeyNames() {
  std::vector<std::string> names;
  if (currentKey_ == platform::kNoKey) return names;
  if (registry_.EnumKeys(currentKey_, &names) != platform::kErrorSuccess) names.clear();
  return names;
}

std::vector<std::string> TRegistry::GetValueNames() {
  std::vector<std::string> names;
  if (currentKey_ == platform::kNoKey) return names;
  if (registry_.EnumValues(currentKey_, &names) != platform::kErrorSuccess) names.clear();
  return names;
}

}  // namespace lw::adminlib
