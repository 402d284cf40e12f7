#pragma once

#include <memory>

#include "platform/api/Registry.h"
#include "platform/smb/SmbClient.h"

namespace lw::platform::smb {

/// The registry of other machines over winreg. Each thread talks to a machine through its own
/// bound channel (SmbClient::Channel), and a key handle is the machine's context handle on that
/// channel: it belongs to the thread that opened it, another thread gets ERROR_INVALID_HANDLE.
/// The computer the program runs on has no registry here: connecting to it is
/// ERROR_NOT_SUPPORTED. Key security given to CreateKey is not sent (the machine's default
/// applies).
std::shared_ptr<Registry> CreateSmbRegistry(std::shared_ptr<SmbClient> client);

}  // namespace lw::platform::smb
