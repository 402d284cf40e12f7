#pragma once

#include <string>

#include "platform/api/Registry.h"

// Helpers of the Win32 backend's tests that need calls the platform interfaces do not offer.
namespace lw::platform::win32 {

/// A name no other test run uses (process, time and a counter).
std::string UniqueName();
/// Deletes `subKey` of `root` with everything below it.
void DeleteTree(Registry& registry, HKey root, const std::string& subKey);
/// RegSaveKey of HKEY_CURRENT_USER\`subKey` into `file` (a hive file).
WinError SaveCurrentUserKey(const std::string& subKey, const std::string& file);
/// Whether the process runs under Wine rather than Windows.
bool RunningUnderWine();
/// Enables SeBackupPrivilege and SeRestorePrivilege in the process's token.
WinError EnableBackupAndRestorePrivileges();

}  // namespace lw::platform::win32
