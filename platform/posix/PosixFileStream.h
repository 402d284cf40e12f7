#pragma once

#include <cstdint>

#include "platform/api/Files.h"
#include "platform/posix/OpenFileTable.h"

namespace lw::platform::posix {

/// A file opened by PosixFiles::OpenFile. It owns the descriptor and its place in the process's
/// table of open files, and gives both back when destroyed.
class PosixFileStream : public FileStream {
 public:
  PosixFileStream(int fd, FileKey key, std::uint64_t ticket, const FileAccess& access);
  ~PosixFileStream() override;
  PosixFileStream(const PosixFileStream&) = delete;
  PosixFileStream& operator=(const PosixFileStream&) = delete;

  WinError Read(std::span<std::uint8_t> buffer, std::size_t* read) override;
  WinError Write(std::span<const std::uint8_t> bytes) override;
  WinError SeekToEnd() override;
  /// FlushFileBuffers: the data and the file's metadata reach the disk.
  WinError Flush() override;

 private:
  int fd_;
  FileKey key_;
  std::uint64_t ticket_;
  FileAccess access_;
};

}  // namespace lw::platform::posix
