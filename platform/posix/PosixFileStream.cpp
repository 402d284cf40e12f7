#include "platform/posix/PosixFileStream.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/PosixErrors.h"

namespace lw::platform::posix {
namespace {

WinError Fail(WinError code) {
  SetThreadLastError(code);
  return code;
}

}  // namespace

PosixFileStream::PosixFileStream(int fd, FileKey key, std::uint64_t ticket,
                                 const FileAccess& access)
    : fd_(fd), key_(key), ticket_(ticket), access_(access) {}

PosixFileStream::~PosixFileStream() {
  // Leave the table first: once the descriptor is closed the inode may be reused.
  OpenFileTable::Instance().Remove(key_, ticket_);
  ::close(fd_);
}

WinError PosixFileStream::Read(std::span<std::uint8_t> buffer, std::size_t* read) {
  *read = 0;
  if (!access_.read) return Fail(kErrorAccessDenied);
  while (true) {
    const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
    if (count >= 0) {
      *read = static_cast<std::size_t>(count);
      return kErrorSuccess;
    }
    if (errno != EINTR) return Fail(WinErrorFromErrno(errno, FileCall::Read, ""));
  }
}

WinError PosixFileStream::Write(std::span<const std::uint8_t> bytes) {
  if (!access_.write) return Fail(kErrorAccessDenied);
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return Fail(WinErrorFromErrno(errno, FileCall::Write, ""));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return kErrorSuccess;
}

WinError PosixFileStream::SeekToEnd() {
  if (::lseek(fd_, 0, SEEK_END) < 0) return Fail(WinErrorFromErrno(errno, FileCall::Read, ""));
  return kErrorSuccess;
}

WinError PosixFileStream::Flush() {
  // Write() hands every byte to the kernel at once, so flushing means reaching the disk. Like
  // FlushFileBuffers, a stream without write access has nothing to flush and is refused.
  if (!access_.write) return Fail(kErrorAccessDenied);
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    return Fail(WinErrorFromErrno(errno, FileCall::Write, ""));
  }
  return kErrorSuccess;
}

}  // namespace lw::platform::posix
