#pragma once

#include <memory>

#include "platform/api/NetApi.h"
#include "platform/smb/SmbClient.h"

namespace lw::platform::smb {

/// The network-management calls of other machines over their RPC pipes. Served: the time of
/// day (srvsvc). Not served yet, answered ERROR_NOT_SUPPORTED: the domain controller's name,
/// a user's groups and the transports. The network message texts are not there either (no
/// netmsg.dll), which callers report as they do on a Windows without it.
std::shared_ptr<NetApi> CreateSmbNetApi(std::shared_ptr<SmbClient> client);

}  // namespace lw::platform::smb
