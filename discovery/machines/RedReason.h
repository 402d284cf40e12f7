#pragma once

#include <string>

#include "discovery/machines/MachineTable.h"

namespace lw::discovery {

/// Why a machine is red, in words for the user; empty when it is not red. A record from a file
/// written before reasons were kept still gets the general one.
std::string RedMachineReason(const MachineRecord& record);

}  // namespace lw::discovery
