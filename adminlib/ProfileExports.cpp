#include "adminlib/ProfileExports.h"

#include <array>
#include <utility>

#include "adminlib/Profiles.h"

namespace lw::adminlib {
namespace {

// The program's export table: folder rows name these functions instead of registry values.
constexpr std::array<std::pair<std::string_view, ProfileExportFunction>, 2> kExports = {{
    {"VktGetProfileImagePath", &VktGetProfileImagePath},
    {"VktGetProfilesDirectory", &VktGetProfilesDirectory},
}};

}  // namespace

ProfileExportFunction FindProgramExport(std::string_view name) {
  for (const auto& [exportName, function] : kExports) {
    if (exportName == name) return function;
  }
  return nullptr;
}

}  // namespace lw::adminlib
