#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

/// The fields of a shell link as IShellLinkA sets them (texts in UTF-8).
struct ShellLinkFields {
  std::string targetPath;
  std::string arguments;
  std::string workingDirectory;
  std::string description;
  std::string iconLocation;
  int iconIndex = 0;
  // As SetShowCmd takes it: SW_SHOWNORMAL 1, SW_SHOWMAXIMIZED 3, SW_SHOWMINIMIZED 2 (stored, like
  // SW_SHOWMINNOACTIVE 7, as 7); any other value opens normally.
  int showCommand = 1;
  std::uint16_t hotKey = 0;  // low byte virtual key, high byte modifiers
  std::string relativePath;
};

/// The shell link object: writes a Shell Link (.lnk) file (IShellLinkA + IPersistFile::Save).
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  virtual WinError Save(const ShellLinkFields& fields, std::string_view path) = 0;
  /// The bytes Save would write for these fields now (on Windows IPersistStream::Save into a
  /// memory stream), so a caller can tell whether an existing link file already holds them. A
  /// backend that cannot tell answers ERROR_NOT_SUPPORTED, and callers simply save.
  virtual WinError Encode(const ShellLinkFields& /*fields*/, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    return kErrorNotSupported;
  }
};

}  // namespace lw::platform
