#pragma once

#include <vector>

#include "platform/api/NetApi.h"
#include "platform/api/WinError.h"
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb::rpc {

/// The server service's interface (srvsvc, on the pipe of the same name).
SyntaxId SrvsvcInterface();

/// NetrRemoteTOD: the machine's time of day, as NetRemoteTOD hands it out.
WinError RemoteTimeOfDay(RpcChannel& channel, TimeOfDayInfo* info);

}  // namespace lw::platform::smb::rpc
