#pragma once

#include <memory>

#include "platform/api/Security.h"
#include "platform/smb/SmbClient.h"

namespace lw::platform::smb {

/// Account lookups and the primary domain of other machines over lsarpc, through the thread's
/// channel to each machine. The computer the program runs on has no security authority here:
/// asking it is ERROR_NOT_SUPPORTED.
std::shared_ptr<Security> CreateSmbSecurity(std::shared_ptr<SmbClient> client);

}  // namespace lw::platform::smb
