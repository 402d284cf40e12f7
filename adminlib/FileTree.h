#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "adminlib/FileOps.h"
#include "platform/Platform.h"

namespace lw::adminlib {

/// What ProcessTree does with each file.
enum class TreeMode { Delete = 0, Copy = 1, Move = 2 };

/// Asked before each file with its full path and attributes; false refuses the file, which then
/// counts as failed.
using TreeFileCallback = std::function<bool(const std::string& path, std::uint32_t attributes)>;

/// Deletes, copies or moves the files of `folder` whose names match `mask` (MatchesMask), and
/// with `includeSubfolders` those of every subfolder, the subfolders themselves taken whole. The
/// destination (copy and move) is created as needed and mirrors the folders below `folder`; a
/// destination inside `folder` is never walked into. Each source file is made normal (read-only
/// cleared) before it is handled. Delete and move remove each folder they leave empty. False
/// when any file failed, with its code in the last-error record; with `stopAtFirstError` a folder
/// is left at its first failure. A folder that cannot be listed fails; without subfolders, one
/// with no matching file fails with error 2.
bool ProcessTree(platform::Platform& p, TreeMode mode, std::string_view folder,
                 std::string_view mask, const TreeFileCallback& callback, bool includeSubfolders,
                 int copyMode, bool stopAtFirstError, std::string_view destination);

/// ProcessTree(Copy, ...).
bool CopyTree(platform::Platform& p, std::string_view sourceFolder, std::string_view mask,
              std::string_view destinationFolder, const TreeFileCallback& callback,
              bool includeSubfolders, int copyMode, bool stopAtFirstError);

/// ProcessTree(Delete, ..., kCopyModeKeepExisting, no destination).
bool DeleteTree(platform::Platform& p, std::string_view folder, std::string_view mask,
                bool stopAtFirstError, const TreeFileCallback& callback, bool includeSubfolders);

}  // namespace lw::adminlib
