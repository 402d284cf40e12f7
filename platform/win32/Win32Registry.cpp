/*
 * Puts the registry behind portable handles: each key opened, created or connected is stored in
 * `keys_` and handed out as an HKey, while predefined roots map straight to their native values
 * and are never stored. Every operation first turns its HKey back into a native key through Native
 * and fails with ERROR_INVALID_HANDLE when the handle is unknown. Names and paths are widened
 * before each call and key and value names narrowed after enumeration. A handle stays usable until
 * CloseKey removes it from the table.
 */
#include "platform/win32/Win32Registry.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/RegistryValues.h"
#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

// A cast only; it neither checks nor owns the key.
HKEY AsHkey(void* native) {
  return static_cast<HKEY>(native);
}

// Folds every registry status into one WinError, so that `if (WinError error = ...)` is true
// exactly when the call did not succeed.
WinError Result(LSTATUS status) {
  return status == ERROR_SUCCESS ? kErrorSuccess : Fail(static_cast<unsigned long>(status));
}

}  // namespace

Win32Registry::~Win32Registry() = default;

void* Win32Registry::Native(HKey key) {
  // Predefined keys are recognised before the table is searched, so the roots work without ever
  // being opened.
  if (IsPredefinedKey(key)) {
    // The predefined keys are the sign-extended 32-bit values.
    return reinterpret_cast<void*>(
        static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(key))));
  }
  // An HKey that was closed or never issued yields null, which callers report as
  // ERROR_INVALID_HANDLE.
  return keys_.Find(key).value_or(nullptr);
}

// Always succeeds; the native key now belongs to `keys_` until CloseKey removes and closes it.
WinError Win32Registry::Opened(void* native, HKey* result) {
  *result = keys_.Add(native);
  return kErrorSuccess;
}

WinError Win32Registry::ConnectRegistry(std::string_view machine, HKey root, HKey* result) {
  *result = kNoKey;
  // Only these two roots may be connected; any other root is refused before the network is
  // touched.
  if (root != kHKeyLocalMachine && root != kHKeyUsers) return Fail(ERROR_INVALID_HANDLE);
  // Leading slashes of either kind are dropped so that exactly two backslashes are put back, for
  // example "//srv" and "\\srv" both become "\\srv".
  while (!machine.empty() && (machine.front() == '\\' || machine.front() == '/'))
    machine.remove_prefix(1);
  // An empty name selects the local computer, passed as a null machine name.
  const std::wstring name = machine.empty() ? std::wstring() : L"\\\\" + Widen(machine);
  HKEY connected = nullptr;
  if (WinError error = Result(::RegConnectRegistryW(name.empty() ? nullptr : name.c_str(),
                                                    AsHkey(Native(root)), &connected))) {
    return error;
  }
  // The connected root is registered like any other opened key and must be closed through
  // CloseKey.
  return Opened(connected, result);
}

WinError Win32Registry::OpenKey(HKey parent, std::string_view subKey, std::uint32_t access,
                                HKey* result) {
  *result = kNoKey;
  void* native = Native(parent);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  HKEY opened = nullptr;
  if (WinError error =
          Result(::RegOpenKeyExW(AsHkey(native), Widen(subKey).c_str(), 0, access, &opened))) {
    return error;
  }
  return Opened(opened, result);
}

WinError Win32Registry::CreateKey(HKey parent, std::string_view subKey, std::uint32_t access,
                                  const SecurityAttributes* security, HKey* result, bool* created) {
  *result = kNoKey;
  void* native = Native(parent);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  // The descriptor is copied into a local vector so the pointer in `attributes` stays valid for
  // the whole call.
  std::vector<std::uint8_t> descriptor;
  SECURITY_ATTRIBUTES attributes{};
  if (security) {
    descriptor = security->selfRelativeDescriptor;
    attributes.nLength = sizeof attributes;
    // An empty descriptor leaves the pointer null, so the key gets default security while the
    // inherit flag still applies.
    attributes.lpSecurityDescriptor = descriptor.empty() ? nullptr : descriptor.data();
    attributes.bInheritHandle = security->inheritHandle ? TRUE : FALSE;
  }
  HKEY opened = nullptr;
  DWORD disposition = 0;
  if (WinError error = Result(::RegCreateKeyExW(
          AsHkey(native), Widen(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
          security ? &attributes : nullptr, &opened, &disposition))) {
    return error;
  }
  // `created` is optional; when given it tells a new key from an existing one that was opened.
  if (created) *created = disposition == REG_CREATED_NEW_KEY;
  return Opened(opened, result);
}

WinError Win32Registry::DeleteKey(HKey parent, std::string_view subKey) {
  void* native = Native(parent);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  return Result(::RegDeleteKeyW(AsHkey(native), Widen(subKey).c_str()));
}

WinError Win32Registry::CloseKey(HKey key) {
  // Predefined roots are never closed and closing one is always reported as success.
  if (IsPredefinedKey(key)) return kErrorSuccess;
  // The handle leaves the table before RegCloseKey runs, so it is unusable afterwards even if the
  // native close fails.
  const auto native = keys_.Remove(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  return Result(::RegCloseKey(AsHkey(*native)));
}

WinError Win32Registry::QueryValue(HKey key, std::string_view name, RegData* data) {
  void* native = Native(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  const std::wstring wideName = Widen(name);
  // Most values fit in the first 256 bytes and need a single call.
  std::vector<std::uint8_t> buffer(256);
  while (true) {
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    const LSTATUS status =
        ::RegQueryValueExW(AsHkey(native), wideName.c_str(), nullptr, &type, buffer.data(), &size);
    if (status == ERROR_MORE_DATA) {
      // Grows to the size the registry reported or to double, whichever is larger; a 1000-byte
      // value turns 256 into max(1000, 512) = 1000 and the retry succeeds. The loop repeats if the
      // value grew between calls.
      buffer.resize(std::max<std::size_t>(size, buffer.size() * 2));
      continue;
    }
    if (WinError error = Result(status)) return error;
    *data = FromNativeValue(static_cast<RegType>(type), buffer.data(), size);
    return kErrorSuccess;
  }
}

WinError Win32Registry::SetValue(HKey key, std::string_view name, const RegData& data) {
  void* native = Native(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  // The bytes are built from `data` and the type is passed through unchanged as the native type
  // number.
  const std::vector<std::uint8_t> bytes = ToNativeValue(data);
  return Result(::RegSetValueExW(AsHkey(native), Widen(name).c_str(), 0,
                                 static_cast<DWORD>(data.type), bytes.data(),
                                 static_cast<DWORD>(bytes.size())));
}

WinError Win32Registry::DeleteValue(HKey key, std::string_view name) {
  void* native = Native(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  return Result(::RegDeleteValueW(AsHkey(native), Widen(name).c_str()));
}

WinError Win32Registry::EnumKeys(HKey key, std::vector<std::string>* names) {
  // Cleared first; if enumeration fails midway, `names` keeps the names gathered before the error.
  names->clear();
  void* native = Native(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  wchar_t name[256];  // a key name has at most 255 characters
  for (DWORD index = 0;; ++index) {
    // Reset each round because the call overwrites `size` with the length of the name it returned.
    DWORD size = 256;
    const LSTATUS status =
        ::RegEnumKeyExW(AsHkey(native), index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return kErrorSuccess;
    if (WinError error = Result(status)) return error;
    // `size` excludes the terminator, so the view holds exactly the name.
    names->push_back(Narrow(std::wstring_view(name, size)));
  }
}

WinError Win32Registry::EnumValues(HKey key, std::vector<std::string>* names) {
  names->clear();
  void* native = Native(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  // One buffer sized for the longest legal name serves every index, so no retry for
  // ERROR_MORE_DATA is needed.
  std::wstring name(16384, L'\0');  // a value name has at most 16383 characters
  for (DWORD index = 0;; ++index) {
    DWORD size = static_cast<DWORD>(name.size());
    const LSTATUS status = ::RegEnumValueW(AsHkey(native), index, name.data(), &size, nullptr,
                                           nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return kErrorSuccess;
    if (WinError error = Result(status)) return error;
    names->push_back(Narrow(std::wstring_view(name.data(), size)));
  }
}

WinError Win32Registry::LoadKey(HKey key, std::string_view subKey, std::string_view file) {
  void* native = Native(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  // The hive file path is widened and passed as given.
  return Result(::RegLoadKeyW(AsHkey(native), Widen(subKey).c_str(), Widen(file).c_str()));
}

WinError Win32Registry::UnLoadKey(HKey key, std::string_view subKey) {
  void* native = Native(key);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  return Result(::RegUnLoadKeyW(AsHkey(native), Widen(subKey).c_str()));
}

}  // namespace lw::platform::win32
