#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/api/Registry.h"

namespace lw::platform::regfile {

/// A value as a hive stores it: string types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) hold UTF-16LE
/// bytes, the form Windows keeps, so a hive read from a .reg file is written back byte for byte.
struct RegValue {
  std::string name;  // empty = the key's default value
  RegType type = RegType::None;
  std::vector<std::uint8_t> data;
};

/// One key of an in-memory hive. Names compare ignoring letter case (ASCII and Latin-1) and keep
/// the case they were written with; subkeys and values stay in the order they were added.
/// Subkeys are shared so a handle can keep a key alive after it was deleted from its parent.
/// Not thread-safe: the owner of a tree serialises access. The const members never modify the
/// key, so readers may share it under a reader lock.
class RegKey {
 public:
  explicit RegKey(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  std::shared_ptr<RegKey> FindSubKey(std::string_view name) const;
  /// A backslash-separated path below this key; empty path = this key's own handle is not
  /// available here, so callers handle it. Returns null when any component is missing.
  /// Empty components (doubled, leading or trailing backslashes) are skipped.
  std::shared_ptr<RegKey> FindPath(std::string_view path) const;
  /// Creates every missing component of the path as written; returns the last key (null for a
  /// path without components).
  std::shared_ptr<RegKey> CreatePath(std::string_view path);
  /// Adds an existing key (a mounted hive) as a subkey; false when the name is taken.
  bool AttachSubKey(std::shared_ptr<RegKey> key);
  std::shared_ptr<RegKey> DetachSubKey(std::string_view name);
  const std::vector<std::shared_ptr<RegKey>>& subKeys() const { return subKeys_; }

  const RegValue* FindValue(std::string_view name) const;
  /// Adds the value, or replaces the one of the same name in place (its name keeps the new case).
  void SetValue(RegValue value);
  bool DeleteValue(std::string_view name);
  const std::vector<RegValue>& values() const { return values_; }

  /// A deep copy.
  std::shared_ptr<RegKey> Clone() const;

 private:
  // Keys with many subkeys or values (class registrations, shared DLL lists) also keep a
  // case-insensitive index from name to position, so parsing and lookups stay linear.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using NameIndex = std::unordered_map<std::string, std::size_t, NameHash, NameEqual>;
  static constexpr std::size_t kIndexFrom = 16;

  std::ptrdiff_t SubKeyPosition(std::string_view name) const;
  std::ptrdiff_t ValuePosition(std::string_view name) const;
  void AppendSubKey(std::shared_ptr<RegKey> key);
  void ReindexSubKeys();
  void ReindexValues();

  std::string name_;
  std::vector<std::shared_ptr<RegKey>> subKeys_;
  std::vector<RegValue> values_;
  NameIndex subKeyIndex_;  // filled only while subKeys_ has kIndexFrom entries or more
  NameIndex valueIndex_;   // likewise for values_
};

/// Letter-case-insensitive comparison of registry and Windows path names.
bool NamesEqual(std::string_view a, std::string_view b);
/// The name with its ASCII letters in capitals: a key for maps of Windows names.
std::string UpperName(std::string_view name);

/// Conversions between the API's UTF-8 value form and the hive's UTF-16LE form. Every character
/// is converted, NULs included; no terminator is added or removed.
std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view text);
std::string Utf16LeToUtf8(const std::vector<std::uint8_t>& bytes);
/// Hive form -> API form (RegData): string types become UTF-8 and always end with their
/// terminator (REG_MULTI_SZ: a terminated last string and the final NUL), even when the stored
/// data lacks it, as the "A" functions add one. Other types are copied.
RegData ToApiData(const RegValue& value);
/// API form -> hive form: string types are converted character for character, so the stored
/// data has the terminators the caller gave, as RegSetValueExA stores what it is handed.
RegValue FromApiData(std::string name, const RegData& data);

}  // namespace lw::platform::regfile
