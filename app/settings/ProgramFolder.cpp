#include "app/settings/ProgramFolder.h"

#include <fstream>
#include <system_error>

#include "platform/Platform.h"

namespace lw::app {
namespace {

std::filesystem::path ExecutableFolder(const std::vector<std::string>& commandLine) {
  std::error_code error;
  // Linux names the running executable here; elsewhere the command line's first item serves.
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  if (error || self.empty()) {
    if (commandLine.empty()) return {};
    self = std::filesystem::absolute(commandLine.front(), error);
    if (error) return {};
  }
  return self.parent_path();
}

bool IsWritableFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  const std::filesystem::path probe = folder / ".linkwright-write-probe";
  {
    std::ofstream out(probe);
    if (!out) return false;
  }
  std::error_code ignored;
  std::filesystem::remove(probe, ignored);
  return true;
}

}  // namespace

bool IsInstalledTree(const std::filesystem::path& executableFolder) {
  if (executableFolder.filename() != "bin") return false;
  std::error_code ignored;
  return std::filesystem::is_directory(
      executableFolder.parent_path() / "share" / "doc" / "linkwright", ignored);
}

std::filesystem::path ResolveProgramFolder(const std::string& chosen,
                                           const std::vector<std::string>& commandLine) {
  if (!chosen.empty()) return chosen;
  const std::filesystem::path executable = ExecutableFolder(commandLine);
  if (IsWritableFolder(executable) && !IsInstalledTree(executable)) return executable;
  return platform::UserDataFolder();
}

}  // namespace lw::app
