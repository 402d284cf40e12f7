#pragma once

#include "platform/api/Files.h"

namespace lw::platform::posix {

/// The Files facility on the host's own file system. Paths are real POSIX paths, taken as
/// written: no backslashes are translated and no letter case is folded (the lab resolves Windows
/// paths to real ones before it calls here). Answers carry the codes and the semantics of Win32:
/// the read-only attribute is the owner's write bit and is enforced here even for root, opens
/// honour share modes across the process, and a copy never leaves half a destination.
/// Only plain files are opened: a FIFO, socket or device is refused (ERROR_CANT_ACCESS_FILE).
/// FindFiles takes a folder, a slash and a mask. Safe to use from many threads at once.
class PosixFiles : public Files {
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

}  // namespace lw::platform::posix
