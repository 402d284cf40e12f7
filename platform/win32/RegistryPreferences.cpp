/*
 * Keeps preferences under the current user's registry keys. Every call goes through WithKey, which
 * opens the key (creating it only for SetValue), runs one registry operation on it and closes it
 * again, so no key stays open between calls.
 */
#include "platform/win32/RegistryPreferences.h"

namespace lw::platform::win32 {

template <typename Use>
WinError RegistryPreferences::WithKey(std::string_view keyPath, std::uint32_t access, bool create,
                                      Use use) {
  HKey key = kNoKey;
  const WinError opened =
      create ? registry_->CreateKey(kHKeyCurrentUser, keyPath, access, nullptr, &key, nullptr)
             : registry_->OpenKey(kHKeyCurrentUser, keyPath, access, &key);
  // An open failure returns at once, so the key is closed only when it was actually opened.
  if (opened != kErrorSuccess) return opened;
  const WinError result = use(key);
  // The close result is ignored; the caller sees the operation's own result.
  registry_->CloseKey(key);
  return result;
}

WinError RegistryPreferences::QueryValue(std::string_view keyPath, std::string_view name,
                                         RegData* data) {
  return WithKey(keyPath, kKeyQueryValue, false,
                 [&](HKey key) { return registry_->QueryValue(key, name, data); });
}

WinError RegistryPreferences::SetValue(std::string_view keyPath, std::string_view name,
                                       const RegData& data) {
  return WithKey(keyPath, kKeySetValue, true,
                 [&](HKey key) { return registry_->SetValue(key, name, data); });
}

WinError RegistryPreferences::DeleteValue(std::string_view keyPath, std::string_view name) {
  return WithKey(keyPath, kKeySetValue, false,
                 [&](HKey key) { return registry_->DeleteValue(key, name); });
}

WinError RegistryPreferences::EnumValues(std::string_view keyPath,
                                         std::vector<std::string>* names) {
  // The list is emptied first, so a missing key leaves it empty rather than stale.
  names->clear();
  return WithKey(keyPath, kKeyRead, false,
                 [&](HKey key) { return registry_->EnumValues(key, names); });
}

WinError RegistryPreferences::EnumKeys(std::string_view keyPath, std::vector<std::string>* names) {
  names->clear();
  return WithKey(keyPath, kKeyRead, false,
                 [&](HKey key) { return registry_->EnumKeys(key, names); });
}

}  // namespace lw::platform::win32
