#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lw::app {

/// The folder of the program's files ("Database", the credentials, Machines.nml, Settings.ini):
/// `chosen` when given, else the executable's folder when it is writable (as on Windows) and not
/// part of an installed tree, else the user's data folder.
std::filesystem::path ResolveProgramFolder(const std::string& chosen,
                                           const std::vector<std::string>& commandLine);

/// Whether `executableFolder` is the bin folder of an installed tree (a package's /usr/bin, an
/// unpacked .tar.gz): its parent holds share/doc/linkwright. Such a folder is the system's or the
/// package's, never the place for one user's files, even when that user may write there.
bool IsInstalledTree(const std::filesystem::path& executableFolder);

}  // namespace lw::app
