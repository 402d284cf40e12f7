#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {

/// The shape of the program's exported profile functions: machine, SID text, out path.
using ProfileExportFunction = bool (*)(platform::Platform& p, std::string_view machine,
                                       std::string_view sid, std::string& path);

/// The program's own exported function of that name (the name compared exactly, as an export
/// lookup does), or null. Exported: "VktGetProfileImagePath" and "VktGetProfilesDirectory".
ProfileExportFunction FindProgramExport(std::string_view name);

}  // namespace lw::adminlib
