#include "adminlib/MachineNames.h"

#include <algorithm>
#include <cctype>

namespace lw::adminlib {

std::string ToUncMachineName(std::string_view name) {
  std::string unc(name);
  if (unc.empty()) return unc;
  while (!unc.starts_with("\\\\"))
    unc.insert(unc.begin(), '\\');
  return unc;
}

std::string StripUncPrefix(std::string_view name) {
  if (name.starts_with("\\\\")) name.remove_prefix(2);
  return std::string(name);
}

bool IsLocalMachine(std::string_view name, std::string_view localComputerName) {
  if (StripUncPrefix(name).empty()) return true;
  const std::string unc = ToUncMachineName(name);
  const std::string local = "\\\\" + std::string(localComputerName);
  return std::equal(unc.begin(), unc.end(), local.begin(), local.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

bool IsLocalMachine(platform::Platform& platform, std::string_view name) {
  if (StripUncPrefix(name).empty()) return true;
  // GetComputerNameA with a buffer of 16 characters: a longer name cannot be read at all.
  std::string local = platform.system->ComputerName();
  if (local.size() > 15) local.clear();
  return IsLocalMachine(name, local);
}

}  // namespace lw::adminlib
