#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lab/generator/LabModel.h"
#include "platform/lab/generator/WindowsPath.h"

namespace lw::labgen {

/// The profile's environment: the machine's plus USERPROFILE, APPDATA and the like.
WindowsEnvironment ProfileEnvironment(const Machine& machine, const Profile& profile);

/// The profile's folder, expanded ("C:\Documents and Settings\jsmith.CORP").
std::string ProfileFolderOf(const Machine& machine, const Profile& profile);

/// The user's NTUSER.DAT as a .reg file with sections below HKEY_CURRENT_USER.
std::vector<std::uint8_t> BuildUserHive(const Machine& machine, const Profile& profile);

}  // namespace lw::labgen
