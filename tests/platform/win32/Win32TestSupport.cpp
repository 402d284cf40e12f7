#include "tests/platform/win32/Win32TestSupport.h"

#include "platform/win32/WinHeaders.h"

#include <atomic>
#include <vector>

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {

std::string UniqueName() {
  static std::atomic<int> counter{0};
  return std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(::GetTickCount()) + "_" +
         std::to_string(counter++);
}

void DeleteTree(Registry& registry, HKey root, const std::string& subKey) {
  HKey key = kNoKey;
  if (registry.OpenKey(root, subKey, kKeyAllAccess, &key) != kErrorSuccess) return;
  std::vector<std::string> children;
  registry.EnumKeys(key, &children);
  registry.CloseKey(key);
  for (const std::string& child : children)
    DeleteTree(registry, root, subKey + "\\" + child);
  registry.DeleteKey(root, subKey);
}

WinError SaveCurrentUserKey(const std::string& subKey, const std::string& file) {
  if (WinError error = EnableBackupAndRestorePrivileges()) return error;
  HKEY key = nullptr;
  LSTATUS status = ::RegOpenKeyExW(HKEY_CURRENT_USER, Widen(subKey).c_str(), 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return static_cast<WinError>(status);
  status = ::RegSaveKeyW(key, Widen(file).c_str(), nullptr);
  ::RegCloseKey(key);
  return static_cast<WinError>(status);
}

bool RunningUnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

WinError EnableBackupAndRestorePrivileges() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return ::GetLastError();
  }
  WinError result = kErrorSuccess;
  for (const wchar_t* name : {L"SeBackupPrivilege", L"SeRestorePrivilege"}) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid) ||
        !::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) ||
        ::GetLastError() != ERROR_SUCCESS) {
      result = ::GetLastError();
    }
  }
  ::CloseHandle(token);
  return result;
}

}  // namespace lw::platform::win32
