#pragma once

#include "platform/api/WinError.h"
#include "platform/smb/SmbClient.h"
#include "platform/smb/SmbErrors.h"
#include "platform/smb/SmbPath.h"

namespace lw::platform::smb {

/// The Win32 code for a failed request on `path`, asking the machine once more where errno
/// alone cannot tell (only on the way out of a failure, so a run that succeeds never pays):
/// a refusal is a failed logon when the machine's IPC$ refuses the session too, a missing name
/// is a missing share, a missing folder or a missing file, and a name that does not resolve is a
/// network path that was not found.
WinError DiagnoseSmbFailure(SmbClient& client, int error, SmbCall call, const UncPath& path);

/// True when the machine's IPC$ refuses our logon (wrong user or password, no Kerberos ticket).
bool LogonRefused(SmbClient& client, const std::string& machine);

}  // namespace lw::platform::smb
