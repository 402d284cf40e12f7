#pragma once

#include <filesystem>
#include <string>

namespace lw::labgen {

/// A tour of a lab for people: its name, the local computer and the identity, a summary, and
/// each domain (then each workgroup) with a table of its machines: name, OS, address, online or
/// offline, who is logged on, the RemoteRegistry service, whether the identity is an
/// administrator there, and faults. The OS name comes from the machine's HKLM.reg when it has
/// one. Throws std::runtime_error when lab.json cannot be read.
std::string DescribeLab(const std::filesystem::path& folder);

}  // namespace lw::labgen
