#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lw::app {

/// The folder of the program's files ("Database", the credentials, Machines.nml, Settings.ini):
/// `chosen` when given, else the executable's folder when it is writable (as on Windows), else the
/// user's data folder.
std::filesystem::path ResolveProgramFolder(const std::string& chosen,
                                           const std::vector<std::string>& commandLine);

}  // namespace lw::app
