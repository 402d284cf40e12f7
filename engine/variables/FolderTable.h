#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {
class MachineContext;
}

namespace lw::engine {

// The shell special folders of a machine as its registry records them, with the folder tokens
// ("%USERPROFILE%\Desktop") expanded through the same table. A worker calls them with the context
// of its machine, which keeps the machine's registry connections for its next lookup; workers call
// these for different machines at once.

/// One special folder: where its path is stored. A root of adminlib::kProfileFunctionRoot means
/// the value name names one of the program's exported profile functions.
struct TSpecialFolderRec {
  platform::HKey rootKey;
  const char* keyPath;
  const char* valueName;
  const char* suffix;
};

inline constexpr std::size_t kSpecialFolderCount = 37;

extern const std::array<TSpecialFolderRec, kSpecialFolderCount> SpecialFolders;
/// The folder identifier of each row of SpecialFolders (the shell's CSIDL numbers; 63 and 64 are
/// the program's own).
extern const std::array<std::uint8_t, kSpecialFolderCount> SpecialFolderIds;

/// Rows named where the variable rules use them.
enum SpecialFolderRow : std::size_t {
  kRowPrograms = 1,
  kRowPersonal = 2,
  kRowFavorites = 3,
  kRowStartup = 4,
  kRowStartMenu = 7,
  kRowDesktopDirectory = 8,
  kRowNetHood = 9,
  kRowFonts = 10,
  kRowTemplates = 11,
  kRowCommonPrograms = 13,
  kRowCommonStartup = 14,
  kRowCommonDesktopDirectory = 15,
  kRowAppData = 16,
  kRowPrintHood = 17,
  kRowLocalAppData = 18,
  kRowCommonFavorites = 19,
  kRowCookies = 21,
  kRowHistory = 22,
  kRowCommonAppData = 23,
  kRowWindows = 24,
  kRowSystem = 25,
  kRowProgramFiles = 26,
  kRowMyPictures = 27,
  kRowProfile = 28,
  kRowProgramFilesX86 = 29,
  kRowCommonDocuments = 31,
  kRowCommonAdminTools = 32,
  kRowAdminTools = 33,
  kRowProfiles = 34,
};

/// The folder of the row as the machine sees it ("C:\WINDOWS"), tokens expanded. False with an
/// empty path when it is not there; the reason is in the last-error record (1245 nobody logged on,
/// 1203 value missing or empty, 1016 connection, key or profile function failed, or the text
/// of a token that cannot be expanded).
bool GetSpecialFolder(adminlib::MachineContext& machine, std::size_t row, std::string& path);

/// Replaces the folder tokens of the path by the machine's folders; true when no "%" is left.
bool ExpandFolderTokens(adminlib::MachineContext& machine, std::string& path);

/// The machine's Windows folder ("C:\WINDOWS"), or "".
std::string GetWindowsFolder(adminlib::MachineContext& machine);
/// The drive letter of the Windows folder ("C"), or "".
std::string GetInstallDrive(adminlib::MachineContext& machine);
/// The name of the Windows folder ("WINDOWS"), or "".
std::string GetWindowsFolderName(adminlib::MachineContext& machine);

/// "XP", "W2K", "VISTA" (version 6 and later), "W3K", "NT4", or "" when none matches.
std::string GetOsFamily(adminlib::MachineContext& machine);

// The same for a machine name: each call opens and closes its own connections.
bool GetSpecialFolder(platform::Platform& p, std::string_view machine, std::size_t row,
                      std::string& path);
bool ExpandFolderTokens(platform::Platform& p, std::string_view machine, std::string& path);
std::string GetWindowsFolder(platform::Platform& p, std::string_view machine);
std::string GetInstallDrive(platform::Platform& p, std::string_view machine);
std::string GetWindowsFolderName(platform::Platform& p, std::string_view machine);
std::string GetOsFamily(platform::Platform& p, std::string_view machine);

}  // namespace lw::engine
