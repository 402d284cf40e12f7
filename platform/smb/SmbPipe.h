#pragma once

#include <memory>
#include <string>

#include "platform/api/WinError.h"
#include "platform/smb/SmbClient.h"
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb {

/// Opens the named pipe \\machine\IPC$\pipe on this thread's context. The transport belongs to
/// this thread, as the context does. A pipe the machine does not serve is
/// RPC_S_SERVER_UNAVAILABLE; a refused logon ERROR_LOGON_FAILURE; a machine that cannot be
/// reached ERROR_BAD_NETPATH.
WinError OpenSmbPipe(SmbClient& client, const std::string& machine, const std::string& pipe,
                     std::unique_ptr<rpc::PipeTransport>* transport);

}  // namespace lw::platform::smb
