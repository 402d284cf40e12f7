/*
 * Reads a machine's shell special folders from the registry locations in SpecialFolders. It then
 * resolves each %-token in the value by recursively reading the folder that the token's identifier
 * names. SpecialFolderIds runs parallel to SpecialFolders, so the position of an identifier is the
 * row to read. GetSpecialFolder and ExpandFolderTokens call each other, and a per-thread depth
 * counter stops the recursion. The Windows folder, its drive letter, its name and the OS family
 * are derived from these, and each machine-name overload wraps one call in a MachineContext that
 * lives only for that call.
 */
#include "engine/variables/FolderTable.h"

#include <algorithm>

#include "adminlib/AdminPaths.h"
#include "adminlib/LastError.h"
#include "adminlib/MachineContext.h"
#include "adminlib/OsFacts.h"
#include "adminlib/Profiles.h"

namespace lw::engine {

namespace {

using platform::kHKeyLocalMachine;
using platform::kHKeyUsers;
constexpr platform::HKey kProfileFn = adminlib::kProfileFunctionRoot;

// The key most rows read: user rows read it under HKEY_USERS, common rows under
// HKEY_LOCAL_MACHINE.
constexpr const char* kSF = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kNtVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Allows at most eight nested reads: the first call raises the depth to 1, and a ninth nested call
// sees 8 and fails.
constexpr int kMaxExpansionDepth = 8;
// thread_local because workers expand folders for different machines at once; a shared counter
// would let one worker's nesting fail another worker's lookup.
thread_local int expansionDepth = 0;

// Decrements on every exit, including an exception thrown by a registry read, so the counter
// returns to its earlier value. Copying is deleted so one increment cannot be undone twice.
struct DepthGuard {
  DepthGuard() { ++expansionDepth; }
  ~DepthGuard() { --expansionDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

// Row order is fixed, because SpecialFolderIds is indexed by the same rows and SpecialFolderRow
// names them. Row 25 reads the same SystemRoot value as row 24 and differs only by the suffix
// passed to ReadShellFolderValue.
const std::array<TSpecialFolderRec, kSpecialFolderCount> SpecialFolders = {{
    {kHKeyUsers, kSF, "DeskTop", ""},                                                // 0
    {kHKeyUsers, kSF, "Programs", ""},                                               // 1
    {kHKeyUsers, kSF, "Personal", ""},                                               // 2
    {kHKeyUsers, kSF, "Favorites", ""},                                              // 3
    {kHKeyUsers, kSF, "Startup", ""},                                                // 4
    {kHKeyUsers, kSF, "Recent", ""},                                                 // 5
    {kHKeyUsers, kSF, "SendTo", ""},                                                 // 6
    {kHKeyUsers, kSF, "Start Menu", ""},                                             // 7
    {kHKeyUsers, kSF, "DeskTop", ""},                                                // 8
    {kHKeyUsers, kSF, "NetHood", ""},                                                // 9
    {kHKeyUsers, kSF, "Fonts", ""},                                                  // 10
    {kHKeyUsers, kSF, "Templates", ""},                                              // 11
    {kHKeyLocalMachine, kSF, "Common Start Menu", ""},                               // 12
    {kHKeyLocalMachine, kSF, "Common Programs", ""},                                 // 13
    {kHKeyLocalMachine, kSF, "Common Startup", ""},                                  // 14
    {kHKeyLocalMachine, kSF, "Common Desktop", ""},                                  // 15
    {kHKeyUsers, kSF, "Appdata", ""},                                                // 16
    {kHKeyUsers, kSF, "PrintHood", ""},                                              // 17
    {kHKeyUsers, kSF, "Local AppData", ""},                                          // 18
    {kHKeyLocalMachine, kSF, "Common Favorites", ""},                                // 19
    {kHKeyUsers, kSF, "Cache", ""},                                                  // 20
    {kHKeyUsers, kSF, "Cookies", ""},                                                // 21
    {kHKeyUsers, kSF, "History", ""},                                                // 22
    {kHKeyLocalMachine, kSF, "Common AppData", ""},                                  // 23
    {kHKeyLocalMachine, kNtVersion, "SystemRoot", ""},                               // 24
    {kHKeyLocalMachine, kNtVersion, "SystemRoot", "\\System32"},                     // 25
    {kHKeyLocalMachine, kVersion, "ProgramFilesDir", ""},                            // 26
    {kHKeyUsers, kSF, "My Pictures", ""},                                            // 27
    {kProfileFn, "", "VktGetProfileImagePath", ""},                                  // 28
    {kHKeyLocalMachine, kVersion, "ProgramFilesDir (x86)", ""},                      // 29
    {kHKeyLocalMachine, kSF, "Common Templates", ""},                                // 30
    {kHKeyLocalMachine, kSF, "Common Documents", ""},                                // 31
    {kHKeyLocalMachine, kSF, "Common Administrative Tools", ""},                     // 32
    {kHKeyUsers, kSF, "Administrative Tools", ""},                                   // 33
    {kProfileFn, "", "VktGetProfilesDirectory", ""},                                 // 34
    {kHKeyLocalMachine, "SOFTWARE\\Microsoft\\SchedulingAgent", "TasksFolder", ""},  // 35
    {kHKeyUsers, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups", "Quick Launch",
     ""},  // 36
}};

// Entry i is the identifier of row i. ExpandFolderTokens looks an identifier up here and takes its
// position as the row, so identifier 36 sits at position 24 and reads row 24, SystemRoot. The two
// arrays must stay in step.
const std::array<std::uint8_t, kSpecialFolderCount> SpecialFolderIds = {
    0,  2,  5,  6,  7,  8,  9,  11, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 42, 45, 46, 47, 48, 62, 63, 64};

bool GetSpecialFolder(adminlib::MachineContext& machine, std::size_t row, std::string& path) {
  // Cleared first so every failure, including a row out of range, hands back an empty path.
  path.clear();
  if (row >= kSpecialFolderCount) return false;
  // A value that names its own folder ("%WINDIR%" as SystemRoot), directly or through others,
  // would expand forever; no real chain of folders is nearly this deep.
  if (expansionDepth >= kMaxExpansionDepth) {
    // The value name of the row that went too deep becomes the error text.
    adminlib::SetLastErrorText(SpecialFolders[row].valueName, false, adminlib::kVktErrorOwnText);
    return false;
  }
  // Taken before the read, so a GetSpecialFolder nested through ExpandFolderTokens sees the raised
  // depth.
  const DepthGuard depth;
  const TSpecialFolderRec& rec = SpecialFolders[row];
  switch (adminlib::ReadShellFolderValue(machine, rec.rootKey, rec.keyPath, path, rec.suffix,
                                         rec.valueName)) {
    case adminlib::kShellFolderFound:
      // A folder with a token left is no folder of the machine.
      if (ExpandFolderTokens(machine, path)) return true;
      break;
    case adminlib::kShellFolderNobodyLoggedOn:
      adminlib::SetLastErrorCode(platform::kErrorNotLoggedOn);
      break;
    case adminlib::kShellFolderEmpty:
      adminlib::SetLastErrorCode(platform::kErrorBadNetProvider);
      break;
    // Any other status, known or not, is reported as a failed registry read.
    default:
      adminlib::SetLastErrorCode(platform::kErrorRegistryIoFailed);
      break;
  }
  // The read or a partial expansion may have left text in the path, and a failure must return it
  // empty.
  path.clear();
  return false;
}

// Each pass takes one token and its folder identifier from FindShellVariable and reads that folder
// through GetSpecialFolder. It then replaces every occurrence of the token, ignoring case, and
// repeats until no "%" remains. A path whose "%" FindShellVariable cannot parse becomes the error
// text. On failure the path keeps whatever was expanded so far.
bool ExpandFolderTokens(adminlib::MachineContext& machine, std::string& path) {
  while (path.find('%') != std::string::npos) {
    std::string token;
    std::uint8_t folderId = 0;
    if (!adminlib::FindShellVariable(path, token, folderId)) {
      adminlib::SetLastErrorText(path, false, adminlib::kVktErrorOwnText);
      return false;
    }
    const auto* found = std::find(SpecialFolderIds.begin(), SpecialFolderIds.end(), folderId);
    if (found == SpecialFolderIds.end()) return false;
    std::string replacement;
    const auto row = static_cast<std::size_t>(found - SpecialFolderIds.begin());
    if (!GetSpecialFolder(machine, row, replacement)) return false;
    std::string replaced = adminlib::ReplaceAllIgnoreCase(path, token, replacement);
    // A token that replaces nothing would be found again forever.
    if (replaced == path) return false;
    path = std::move(replaced);
  }
  return true;
}

// The result of GetSpecialFolder is not needed, because on failure the path is already empty.
std::string GetWindowsFolder(adminlib::MachineContext& machine) {
  std::string path;
  GetSpecialFolder(machine, kRowWindows, path);
  return path;
}

std::string GetInstallDrive(adminlib::MachineContext& machine) {
  const std::string folder = GetWindowsFolder(machine);
  // The first character of "C:\WINDOWS" gives "C"; an empty folder gives "".
  return folder.empty() ? std::string() : folder.substr(0, 1);
}

std::string GetWindowsFolderName(adminlib::MachineContext& machine) {
  std::string folder = GetWindowsFolder(machine);
  adminlib::LastPathComponent(folder);
  return folder;
}

// The checks run in this order and the first true one wins, so a machine matching two tests is
// named by the earlier one.
std::string GetOsFamily(adminlib::MachineContext& machine) {
  if (adminlib::IsWindowsXP(machine)) return "XP";
  if (adminlib::IsWindows2000(machine)) return "W2K";
  if (adminlib::IsWindowsVista(machine)) return "VISTA";
  if (adminlib::IsWindows2003(machine)) return "W3K";
  if (adminlib::IsWindowsNT4(machine)) return "NT4";
  return {};
}

// The temporary context ends with the call, so callers that read several rows keep their
// connections only by passing a context of their own.
bool GetSpecialFolder(platform::Platform& p, std::string_view machine, std::size_t row,
                      std::string& path) {
  adminlib::MachineContext context(p, machine);
  return GetSpecialFolder(context, row, path);
}

bool ExpandFolderTokens(platform::Platform& p, std::string_view machine, std::string& path) {
  adminlib::MachineContext context(p, machine);
  return ExpandFolderTokens(context, path);
}

std::string GetWindowsFolder(platform::Platform& p, std::string_view machine) {
  adminlib::MachineContext context(p, machine);
  return GetWindowsFolder(context);
}

std::string GetInstallDrive(platform::Platform& p, std::string_view machine) {
  adminlib::MachineContext context(p, machine);
  return GetInstallDrive(context);
}

std::string GetWindowsFolderName(platform::Platform& p, std::string_view machine) {
  adminlib::MachineContext context(p, machine);
  return GetWindowsFolderName(context);
}

std::string GetOsFamily(platform::Platform& p, std::string_view machine) {
  adminlib::MachineContext context(p, machine);
  return GetOsFamily(context);
}

}  // namespace lw::engine
