#pragma once

#include <memory>

#include "platform/api/Network.h"
#include "platform/smb/SmbClient.h"

namespace lw::platform::smb {

/// The WNet functions over the SMB backend. An authenticated connection to a machine
/// ("\\MACHINE" with a user and password) makes that identity the one every later request to
/// the machine logs on with, from every thread, until it is cancelled, as a connection of the
/// logon session does on Windows; the machine must answer on its SMB port. The browse walk
/// needs the browse list, which only SMB1 serves: it answers "not available over the SMB
/// backend" (ERROR_NOT_SUPPORTED, with that text as the extended error).
std::shared_ptr<Network> CreateSmbNetwork(std::shared_ptr<SmbClient> client);

}  // namespace lw::platform::smb
