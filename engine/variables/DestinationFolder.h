#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/variables/DeploymentVariables.h"

namespace lw::engine {

/// The special-folder names a definition may hold, in the order they are compared.
inline constexpr std::size_t kDestinationNameCount = 39;
extern const std::array<const char*, kDestinationNameCount> DestinationFolderNames;

/// The folder a definition's special-folder name ("rsfDeskTop", compared exactly) stands for on
/// the machine the variables belong to; "" for a name that is not known.
std::string DestinationFolder(std::string_view specialFolderName,
                              const DeploymentVariables& variables);
/// The field of DeploymentVariables that name stands for; null for a name that is not known.
std::string DeploymentVariables::*DestinationField(std::string_view specialFolderName);

}  // namespace lw::engine
