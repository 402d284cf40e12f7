#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/api/WinError.h"

namespace lw::platform {

/// The fields of a shell link as IShellLinkA sets them.
struct ShellLinkFields {
  std::string targetPath;
  std::string arguments;
  std::string workingDirectory;
  std::string description;
  std::string iconLocation;
  int iconIndex = 0;
  int showCommand = 1;       // SW_SHOWNORMAL 1, SW_SHOWMAXIMIZED 3, SW_SHOWMINNOACTIVE 7
  std::uint16_t hotKey = 0;  // low byte virtual key, high byte modifiers
  std::string relativePath;
};

/// The shell link object: writes a Shell Link (.lnk) file (IShellLinkA + IPersistFile::Save).
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  virtual WinError Save(const ShellLinkFields& fields, std::string_view path) = 0;
};

}  // namespace lw::platform
