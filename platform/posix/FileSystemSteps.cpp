#include "platform/posix/FileSystemSteps.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/api/Files.h"

namespace lw::platform::posix {
namespace {

int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t count = ::write(fd, data, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return 0;
}

int CopyContents(int from, int to) {
  std::vector<std::uint8_t> buffer(1 << 16);
  while (true) {
    const ssize_t count = ::read(from, buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return 0;
    if (int error = WriteAll(to, buffer.data(), static_cast<std::size_t>(count))) return error;
  }
}

}  // namespace

std::uint32_t WindowsAttributes(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return kFileAttributeDirectory;
  std::uint32_t attributes = kFileAttributeArchive;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kFileAttributeReadOnly;
  return attributes;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#endif
  // Without kernel help: a hard link cannot replace either, then the old name goes. Folders and
  // file systems without hard links fall back to a check just before the rename.
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) {
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return 0;
    }
    if (errno == EEXIST || errno == ENOENT || errno == ENOTDIR) return errno;
  }
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CopyToTemporary(int source, const struct stat& info, const std::string& folder,
                    std::string* temporary) {
  std::string name = folder + "/.linkwright-copy-XXXXXX";
  const int to = ::mkostemp(name.data(), O_CLOEXEC);
  if (to < 0) return errno;
  int error = CopyContents(source, to);
  if (error == 0 && ::fchmod(to, info.st_mode & 0777) != 0) error = errno;
  // Windows keeps the source's last-write time on the copy.
  const struct timespec times[2] = {{0, UTIME_NOW}, info.st_mtim};
  if (error == 0 && ::futimens(to, times) != 0) error = errno;
  if (::close(to) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    return error;
  }
  *temporary = std::move(name);
  return 0;
}

}  // namespace lw::platform::posix
