#pragma once

#include <string>

#include "platform/api/WinError.h"

namespace lw::platform::win32 {

/// ERROR_CANT_ACCESS_FILE when a path on another machine's share ("\\MACHINE\SHARE\...") passes
/// through a reparse point (a symbolic link or junction someone planted there) or names a device;
/// success otherwise, also for a local path and once a component does not exist. Each existing
/// component below the share is looked at.
WinError RefuseShareLinks(const std::wstring& path);

}  // namespace lw::platform::win32
