#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Registry.h"

namespace lw::platform {

/// The program's per-user store: on Windows the registry under HKEY_CURRENT_USER; elsewhere a
/// .reg file in the user's configuration folder. Key paths are relative to HKEY_CURRENT_USER
/// ("Software\Linkwright\Settings").
class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual WinError QueryValue(std::string_view keyPath, std::string_view name, RegData* data) = 0;
  /// Creates the key when missing; the value is stored at once.
  virtual WinError SetValue(std::string_view keyPath, std::string_view name,
                            const RegData& data) = 0;
  virtual WinError DeleteValue(std::string_view keyPath, std::string_view name) = 0;
  virtual WinError EnumValues(std::string_view keyPath, std::vector<std::string>* names) = 0;
  virtual WinError EnumKeys(std::string_view keyPath, std::vector<std::string>* names) = 0;
  /// Why the store could not be read, naming its file (it then reads as empty); empty when it
  /// was read or does not exist yet. A store without a file of its own has nothing to say.
  virtual std::string LoadError() { return {}; }
};

}  // namespace lw::platform
