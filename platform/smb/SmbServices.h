#pragma once

#include <memory>

#include "platform/api/Services.h"
#include "platform/smb/SmbClient.h"

namespace lw::platform::smb {

/// The service control manager of other machines over svcctl, through the thread's channel to
/// each machine; handles belong to the thread that opened them. The computer the program runs
/// on has no service manager here: opening it is ERROR_NOT_SUPPORTED.
std::shared_ptr<Services> CreateSmbServices(std::shared_ptr<SmbClient> client);

}  // namespace lw::platform::smb
