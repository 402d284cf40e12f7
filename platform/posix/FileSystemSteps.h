#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace lw::platform::posix {

/// The Windows attributes of a file or folder: the read-only attribute is the owner's write bit.
std::uint32_t WindowsAttributes(const struct stat& info);

/// rename() that never replaces an existing destination (EEXIST instead), atomically where the
/// file system allows. Returns 0 or an errno value.
int RenameNoReplace(const std::string& from, const std::string& to);

/// Copies the open `source` (described by `info`) into a new temporary file in `folder`, with
/// the source's permission bits and modification time. Returns 0 with the temporary file's path,
/// or an errno value with nothing left behind.
int CopyToTemporary(int source, const struct stat& info, const std::string& folder,
                    std::string* temporary);

}  // namespace lw::platform::posix
