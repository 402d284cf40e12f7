#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regfile/RegTree.h"

namespace lw::labgen {

/// Fills one key of a hive being generated; values keep the order they are set in.
class KeyWriter {
 public:
  explicit KeyWriter(std::shared_ptr<platform::regfile::RegKey> key) : key_(std::move(key)) {}

  KeyWriter& Sz(std::string_view name, std::string_view text);
  KeyWriter& ExpandSz(std::string_view name, std::string_view text);
  KeyWriter& MultiSz(std::string_view name, const std::vector<std::string>& items);
  KeyWriter& Dword(std::string_view name, std::uint32_t value);
  KeyWriter& Binary(std::string_view name, std::vector<std::uint8_t> bytes,
                    platform::RegType type = platform::RegType::Binary);

 private:
  KeyWriter& Text(std::string_view name, std::string_view text, platform::RegType type);
  std::shared_ptr<platform::regfile::RegKey> key_;
};

/// A hive under construction: the root key named as its .reg file's sections begin
/// ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER").
class HiveBuilder {
 public:
  explicit HiveBuilder(std::string rootName);

  /// The key at a backslash path below the root, created when missing.
  KeyWriter Key(std::string_view path);
  /// The hive as regedit exports it: Version 5.00, UTF-16LE with BOM, subkeys in the order the
  /// registry enumerates them (sorted by upper-cased name).
  std::vector<std::uint8_t> Export();

 private:
  std::string rootName_;
  std::shared_ptr<platform::regfile::RegKey> root_;
};

}  // namespace lw::labgen
