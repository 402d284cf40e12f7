#pragma once

#include <cstdint>
#include <vector>

#include "platform/lab/generator/LabModel.h"
#include "platform/lab/generator/WindowsPath.h"

namespace lw::labgen {

/// The machine-wide environment: SystemDrive, SystemRoot, windir, ALLUSERSPROFILE, ProgramData,
/// PUBLIC, ProgramFiles, as that Windows sets them.
WindowsEnvironment MachineEnvironment(const Machine& machine);

/// Program Files of the machine's native programs, and of 32-bit programs (the same folder on a
/// 32-bit Windows).
std::string ProgramFilesOf(const Machine& machine);
std::string ProgramFiles32Of(const Machine& machine);

/// The machine's HKEY_LOCAL_MACHINE as the bytes of its HKLM.reg.
std::vector<std::uint8_t> BuildMachineHive(const Machine& machine);

/// The REG_RESOURCE_LIST of HARDWARE\RESOURCEMAP\System Resources\Physical Memory: one full
/// descriptor with a memory range per block of RAM, so its last four bytes are the length of the
/// last range.
std::vector<std::uint8_t> PhysicalMemoryResourceList(std::uint64_t bytes, bool x64);

}  // namespace lw::labgen
