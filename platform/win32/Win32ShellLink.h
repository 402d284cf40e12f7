#pragma once

#include "platform/api/ShellLink.h"

namespace lw::platform::win32 {

/// The Windows shell's own link object (IShellLinkW saved through IPersistFile to a temporary
/// file beside the link, then moved over it).
class Win32ShellLink : public ShellLink {
 public:
  WinError Save(const ShellLinkFields& fields, std::string_view path) override;
};

}  // namespace lw::platform::win32
