#pragma once

#include "platform/api/Files.h"

namespace lw::platform::win32 {

/// Files through the wide-character Win32 functions: local paths and the UNC paths of shares
/// ("\\MACHINE\C$\..."), both slashes accepted. Windows itself gives the semantics (letter
/// case, share modes, attributes); texts are converted between UTF-8 and UTF-16. On a share, a
/// path through a reparse point is refused (RefuseShareLinks), and a copy over an existing file
/// is moved into place whole.
class Win32Files : public Files {
 public:
  WinError CreateDirectory(std::string_view path) override;
  WinError RemoveDirectory(std::string_view path) override;
  WinError CopyFile(std::string_view source, std::string_view destination,
                    bool failIfExists) override;
  WinError MoveFile(std::string_view source, std::string_view destination) override;
  WinError MoveFileReplacing(std::string_view source, std::string_view destination) override;
  WinError DeleteFile(std::string_view path) override;
  std::uint32_t GetFileAttributes(std::string_view path) override;
  WinError SetFileAttributes(std::string_view path, std::uint32_t attributes) override;
  WinError FindFiles(std::string_view pattern, std::vector<FindData>* entries) override;
  WinError OpenFile(std::string_view path, const OpenFileOptions& options,
                    std::unique_ptr<FileStream>* stream) override;
};

}  // namespace lw::platform::win32
