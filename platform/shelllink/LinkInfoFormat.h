#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lw::platform::shelllink {

/// True for a path on a drive letter: "X:\..." or a bare "X:".
bool IsDrivePath(std::string_view path);

/// A UNC path "\\SERVER\share\rest" split into the net name "\\SERVER\share" and the common path
/// suffix "rest" (empty when the path names the share itself).
struct UncParts {
  std::string_view netName;
  std::string_view suffix;
};
bool SplitUncPath(std::string_view path, UncParts* parts);

/// The LinkInfo structure that lets the shell find `targetPath`: a fixed-drive VolumeID (empty
/// label) and the local base path for a drive path, the common network relative link and path
/// suffix for a UNC path. Empty for any other path.
std::vector<std::uint8_t> EncodeLinkInfo(std::string_view targetPath,
                                         std::uint32_t driveSerialNumber);

}  // namespace lw::platform::shelllink
