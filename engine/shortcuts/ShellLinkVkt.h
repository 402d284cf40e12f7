#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::engine {

// The shortcut file operations of one machine: writing a link from its fields, deleting it,
// copying an existing link file, and copying or deleting a folder of links. Folders are paths
// through a machine's administrative share ("\\PC17\C$\Documents and Settings\All Users\Desktop").
// Every operation returns false for an ordinary failure, with the reason in the last-error
// record; none keeps anything between calls, so any number of threads may call them at once.

/// What an operation did to the machine, or in a dry run would do.
enum class LinkEffect {
  None,       // not known: the operation failed before it got that far
  Written,    // the link file or folder was written
  Unchanged,  // the link file already held exactly these bytes; it was left alone
  Deleted,    // the link file or folder was deleted
  Absent,     // there was nothing to delete (the operation then fails, as it always has)
};

/// The change report of one operation. With `dryRun` the operation looks at the machine as it
/// would before writing or deleting, and stops there; its result is what the real call would
/// answer as far as looking can tell.
struct LinkChange {
  bool dryRun = false;
  LinkEffect effect = LinkEffect::None;
  std::string path;  // the file or folder written, left alone or deleted
};

/// Show commands of a link (SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED).
inline constexpr std::uint8_t kShowNormal = 1;
inline constexpr std::uint8_t kShowMinimized = 2;
inline constexpr std::uint8_t kShowMaximized = 3;

/// "Normal" 1, "Minimized" 2, "Maximized" 3 (exact, case-sensitive), anything else 1.
std::uint8_t ShowCmdFromText(std::string_view text);

/// True for a link name that stays inside the folder it is written to: relative subfolders
/// ("Tools\Editor") are allowed, but no "..", "." or empty component, no drive letter or other
/// colon. One leading backslash is allowed (it only joins the name to the folder: "\Editor"
/// is folder\Editor.lnk); two would name another server and are refused.
bool IsLinkNameInsideFolder(std::string_view linkName);

/// Writes folder\linkName, with ".lnk" appended unless the name already holds ".lnk" anywhere
/// (ignoring case), through the platform's shell link object. An empty icon file takes the
/// target; an empty working directory the target's folder (up to its last backslash). A hot key
/// of 0 is none, else the key with control and alt. Missing folders of the path are created and
/// an existing file is replaced, unless it already holds exactly the link's bytes (Unchanged).
bool CreateShellLink(platform::Platform& p, std::string_view target, std::string_view linkName,
                     std::string_view folder, std::string_view workingDirectory,
                     std::string_view description, std::uint8_t showCommand, std::uint8_t hotKey,
                     std::string_view iconFile, int iconIndex, std::string_view arguments,
                     LinkChange* change = nullptr);

/// Deletes folder\linkName with its extension replaced by ".lnk" (My.Tool looks for My.lnk).
/// With `removeEmptiedFolder`, the file's folder is removed afterwards and the result is that
/// removal's, which fails when the folder still holds anything.
bool DeleteShellLink(platform::Platform& p, std::string_view linkName, std::string_view folder,
                     bool removeEmptiedFolder, LinkChange* change = nullptr);

/// Copies `sourceFile` into `folder` under its own name, replacing an existing file unless it
/// already holds the same bytes (Unchanged). The folder must exist.
bool CopyLinkFile(platform::Platform& p, std::string_view sourceFile, std::string_view folder,
                  LinkChange* change = nullptr);

/// Deletes folder\(name part of fileName); with `removeEmptiedFolder` then removes `folder`
/// when it is empty.
bool DeleteLinkFile(platform::Platform& p, std::string_view fileName, std::string_view folder,
                    bool removeEmptiedFolder, LinkChange* change = nullptr);

/// Copies the files of `sourceFolder` matching "*.*" with its subfolders into
/// folder\(last component of sourceFolder), replacing existing files and stopping at the first
/// failure. A tree copy is always reported Written.
bool CopyLinkDirectory(platform::Platform& p, std::string_view sourceFolder,
                       std::string_view folder, LinkChange* change = nullptr);

/// Deletes the files matching "*.*" of folder\(last component of sourceFolder) with its
/// subfolders, removing each folder left empty, the top one included.
bool DeleteLinkDirectory(platform::Platform& p, std::string_view sourceFolder,
                         std::string_view folder, LinkChange* change = nullptr);

}  // namespace lw::engine
