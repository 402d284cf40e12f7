#pragma once

#include <memory>

#include "platform/api/Files.h"
#include "platform/smb/SmbClient.h"

namespace lw::platform::smb {

/// Files over SMB: "\\MACHINE\SHARE\..." paths go to the machine through libsmbclient; every
/// other path is the host's and goes to `host`. A stream opened here belongs to the thread that
/// opened it (its context is that thread's); another thread gets ERROR_INVALID_HANDLE from it.
/// What SMB through libsmbclient cannot ask for is a share mode: every file is opened as the
/// library opens it, so an exclusive open does not keep others out.
std::shared_ptr<Files> CreateSmbFiles(std::shared_ptr<SmbClient> client,
                                      std::shared_ptr<Files> host);

}  // namespace lw::platform::smb
