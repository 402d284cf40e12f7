#pragma once

#include "platform/Platform.h"

namespace lw::platform::smb {

/// Puts the SMB backend's facilities into `platform` for real machines: files on their shares,
/// the registry, services and account lookups over DCE/RPC, and a WMI that answers "not
/// available" (WMI needs DCOM, which this backend does not speak). The host's own facilities
/// (local files, ping, name lookup, preferences, secrets) stay. Authenticated connections set a
/// machine's identity; the network walk answers "not available" (it needs SMB1's browse list).
void AddSmbFacilities(Platform& platform, const SmbPlatformOptions& options);

}  // namespace lw::platform::smb
