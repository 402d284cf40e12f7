#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/ShellLink.h"
#include "platform/api/WinError.h"

namespace lw::platform::shelllink {

/// What a link records of its target besides the path, as the shell link object takes it from
/// the target when the path is set. Left `known = false` when the target could not be looked at.
struct LinkTargetInfo {
  bool known = false;
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  // FILETIME values (100 ns intervals since 1601-01-01 UTC); 0 records no time.
  std::uint64_t creationTime = 0;
  std::uint64_t accessTime = 0;
  std::uint64_t writeTime = 0;
  std::uint32_t driveSerialNumber = 0;
};

/// Encodes a Shell Link (.lnk) file: header, LinkInfo, UTF-16 string data, environment blocks
/// and the terminal block. No item ID list is written; the target is found through:
///  - "X:\..."             LinkInfo with a fixed-drive VolumeID and the local base path;
///  - "\\SERVER\share\..." LinkInfo with the network relative link and the path suffix;
///  - a path with %VARS%, or of any other form: an environment block (HasExpString) that the
///    opening machine expands, and no LinkInfo, since what the variables mean there is not
///    known here.
/// An icon location with %VARS% gets the icon environment block (HasExpIcon). Empty optional
/// fields are left out with their flags clear. Answers kErrorFilenameExcedRange when a path for
/// an environment block exceeds its 259 characters, kErrorInvalidParameter when a string exceeds
/// the format's 65535 UTF-16 units; `bytes` is then left empty.
WinError EncodeShellLink(const ShellLinkFields& fields, const LinkTargetInfo& target,
                         std::vector<std::uint8_t>* bytes);

}  // namespace lw::platform::shelllink
