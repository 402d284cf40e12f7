#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {

// Operations on one file or folder, local ("C:\...") or on an administrative share
// ("\\MACHINE\C$\..."). Failures return false with the Windows code in the last-error record.

/// What a copy does to a destination file that already exists.
inline constexpr int kCopyModeKeepExisting = 0;  // nothing is copied, and that is a success
inline constexpr int kCopyModeOverwrite = 1;
inline constexpr int kCopyModeFailIfExists = 2;  // and any other value

/// Copies `source` to `destination` as `copyMode` says.
bool CopyOneFile(platform::Platform& p, std::string_view source, std::string_view destination,
                 int copyMode);
/// CopyOneFile, then deletes the source; true when both succeeded. A destination kept by
/// kCopyModeKeepExisting leaves the source in place, since nothing of it was copied.
bool MoveOneFile(platform::Platform& p, std::string_view source, std::string_view destination,
                 int copyMode);
bool DeleteOneFile(platform::Platform& p, std::string_view file);

/// True for an existing folder without real entries; false with error 267 when there is no such
/// folder and with error 145 when it holds anything.
bool IsFolderEmpty(platform::Platform& p, std::string_view folder);
/// Removes the folder when IsFolderEmpty; true when it was removed.
bool RemoveEmptyFolder(platform::Platform& p, std::string_view folder);
/// True when a search for the path or pattern finds any entry (files and folders alike).
bool PathExists(platform::Platform& p, std::string_view pathOrPattern);
/// True when the file cannot be opened for exclusive reading and writing, also when it does not
/// exist.
bool IsFileInUse(platform::Platform& p, std::string_view file);

/// Creates the folder with every missing parent; true when it exists afterwards. With
/// `knownMissing` the caller has just seen the folder missing, so it is not looked at again.
bool ForceDirectories(platform::Platform& p, std::string_view folder, bool knownMissing = false);
/// True when the path names an existing folder.
bool DirectoryExists(platform::Platform& p, std::string_view folder);
/// False for the entries a folder listing holds that are no real entries: ".", "..", the single
/// blank, and any name Windows would read as a path of its own (separators, only dots and
/// blanks), so that joining a listed name to its folder never leaves that folder.
bool IsRealEntryName(std::string_view name);

}  // namespace lw::adminlib
