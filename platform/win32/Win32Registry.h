#pragma once

#include "platform/api/Registry.h"
#include "platform/win32/HandleTable.h"

namespace lw::platform::win32 {

/// The registry through the wide Win32 functions, on this computer or, after ConnectRegistry,
/// on another one. No process privilege is enabled: loading a hive on a machine relies on the
/// rights the current credentials have there.
class Win32Registry : public Registry {
 public:
  ~Win32Registry() override;

  WinError ConnectRegistry(std::string_view machine, HKey root, HKey* result) override;
  WinError OpenKey(HKey parent, std::string_view subKey, std::uint32_t access,
                   HKey* result) override;
  WinError CreateKey(HKey parent, std::string_view subKey, std::uint32_t access,
                     const SecurityAttributes* security, HKey* result, bool* created) override;
  WinError DeleteKey(HKey parent, std::string_view subKey) override;
  WinError CloseKey(HKey key) override;
  WinError QueryValue(HKey key, std::string_view name, RegData* data) override;
  WinError SetValue(HKey key, std::string_view name, const RegData& data) override;
  WinError DeleteValue(HKey key, std::string_view name) override;
  WinError EnumKeys(HKey key, std::vector<std::string>* names) override;
  WinError EnumValues(HKey key, std::vector<std::string>* names) override;
  WinError LoadKey(HKey key, std::string_view subKey, std::string_view file) override;
  WinError UnLoadKey(HKey key, std::string_view subKey) override;

 private:
  // The native key behind `key` (a predefined root or an open handle); null when unknown.
  void* Native(HKey key);
  WinError Opened(void* native, HKey* result);

  HandleTable<void*> keys_;
};

}  // namespace lw::platform::win32
