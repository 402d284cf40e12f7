#pragma once

#include <memory>

#include "platform/api/Preferences.h"

namespace lw::platform::win32 {

/// The program's preferences where Windows keeps them: keys under HKEY_CURRENT_USER, read and
/// written through the given registry.
class RegistryPreferences : public Preferences {
 public:
  explicit RegistryPreferences(std::shared_ptr<Registry> registry)
      : registry_(std::move(registry)) {}

  WinError QueryValue(std::string_view keyPath, std::string_view name, RegData* data) override;
  WinError SetValue(std::string_view keyPath, std::string_view name, const RegData& data) override;
  WinError DeleteValue(std::string_view keyPath, std::string_view name) override;
  WinError EnumValues(std::string_view keyPath, std::vector<std::string>* names) override;
  WinError EnumKeys(std::string_view keyPath, std::vector<std::string>* names) override;

 private:
  // Runs `use` on the key opened (or, with `create`, created) for `access`, then closes it.
  template <typename Use>
  WinError WithKey(std::string_view keyPath, std::uint32_t access, bool create, Use use);

  std::shared_ptr<Registry> registry_;
};

}  // namespace lw::platform::win32
