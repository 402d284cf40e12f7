/*
 * Gives an in-memory per-user store for tests, keyed by key path and value name. SetValue logs
 * each value name in order and refuses the write whose index equals failWriteAt. SetText and Text
 * let a test seed and inspect raw string bytes without touching the write log. Value enumeration
 * and key enumeration report not supported.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/api/Preferences.h"

namespace lw::app::test {

/// A per-user store in memory that records every write and can be told to refuse the Nth one.
class MemoryPreferences : public platform::Preferences {
 public:
  using Key = std::pair<std::string, std::string>;  // key path, value name

  platform::WinError QueryValue(std::string_view keyPath, std::string_view name,
                                platform::RegData* data) override {
    // data may be null, to ask only whether the value exists.
    const auto found = values.find(Key(keyPath, name));
    if (found == values.end()) return platform::kErrorFileNotFound;
    if (data) *data = found->second;
    return platform::kErrorSuccess;
  }
  platform::WinError SetValue(std::string_view keyPath, std::string_view name,
                              const platform::RegData& data) override {
    // The check comes before recording, so a refused write changes neither writes nor values. The
    // index counts from zero, so failWriteAt 3 refuses the fourth write. The default of the
    // largest size_t is never reached.
    if (writes.size() == failWriteAt) return platform::kErrorAccessDenied;
    writes.emplace_back(name);
    values[Key(keyPath, name)] = data;
    return platform::kErrorSuccess;
  }
  platform::WinError DeleteValue(std::string_view keyPath, std::string_view name) override {
    // erase returns the number of entries removed, which is zero or one for a map.
    return values.erase(Key(keyPath, name)) ? platform::kErrorSuccess
                                            : platform::kErrorFileNotFound;
  }
  platform::WinError EnumValues(std::string_view, std::vector<std::string>*) override {
    return platform::kErrorNotSupported;
  }
  platform::WinError EnumKeys(std::string_view, std::vector<std::string>*) override {
    return platform::kErrorNotSupported;
  }

  // Stores the text as REG_SZ with a trailing NUL, like a registry string. It is not logged in
  // writes.
  void SetText(std::string_view name, std::string_view text, std::string_view key = kSettingsPath) {
    platform::RegData data{platform::RegType::Sz, {text.begin(), text.end()}};
    data.bytes.push_back(0);
    values[Key(key, name)] = data;
  }
  std::string Text(std::string_view name, std::string_view key = kSettingsPath) const {
    // at() throws std::out_of_range when the value was never stored. The returned string keeps the
    // trailing NUL.
    const auto& bytes = values.at(Key(key, name)).bytes;
    return std::string(bytes.begin(), bytes.end());
  }

  static constexpr std::string_view kSettingsPath = "Software\\Linkwright\\Settings";
  std::map<Key, platform::RegData> values;
  std::vector<std::string> writes;  // value names in the order written
  std::size_t failWriteAt = static_cast<std::size_t>(-1);
};

}  // namespace lw::app::test
