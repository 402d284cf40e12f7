#include "platform/posix/PosixFiles.h"
#include "platform/posix/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "platform/posix/DosMask.h"
#include "platform/posix/FileSystemSteps.h"
#include "platform/posix/OpenFileTable.h"
#include "platform/posix/PosixErrors.h"
#include "platform/posix/PosixFileStream.h"

namespace lw::platform::posix {
namespace {

// Win32 functions leave their failure in the thread's last error as well as returning it.
WinError Fail(WinError code) {
  SetThreadLastError(code);
  return code;
}

WinError FailErrno(FileCall call, std::string_view path) {
  return Fail(WinErrorFromErrno(errno, call, path));
}

WinError FailErrno(int error, FileCall call, std::string_view path) {
  return Fail(WinErrorFromErrno(error, call, path));
}

FileKey KeyOf(const struct stat& info) {
  return {info.st_dev, info.st_ino};
}

bool IsReadOnly(const struct stat& info) {
  return !S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

// NTFS lists a folder in the order of its upper-cased names.
bool ListedBefore(const std::string& a, const std::string& b) {
  const auto upper = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return upper(static_cast<unsigned char>(x)) < upper(static_cast<unsigned char>(y));
  });
}

FindData EntryOf(std::string name, const struct stat& info) {
  FindData entry;
  entry.name = std::move(name);
  entry.attributes = WindowsAttributes(info);
  entry.size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
  entry.lastWriteUnixSeconds = info.st_mtim.tv_sec;
  return entry;
}

}  // namespace

WinError PosixFiles::CreateDirectory(std::string_view path) {
  const std::string folder(path);
  if (::mkdir(folder.c_str(), 0777) != 0) return FailErrno(FileCall::CreateDirectory, folder);
  return kErrorSuccess;
}

WinError PosixFiles::RemoveDirectory(std::string_view path) {
  const std::string folder(path);
  if (::rmdir(folder.c_str()) != 0) return FailErrno(FileCall::RemoveDirectory, folder);
  return kErrorSuccess;
}

WinError PosixFiles::CopyFile(std::string_view source, std::string_view destination,
                              bool failIfExists) {
  const std::string from(source);
  const std::string to(destination);
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return FailErrno(FileCall::CopyFile, from);
  struct stat fromInfo {};
  if (::fstat(in.get(), &fromInfo) != 0) return FailErrno(FileCall::CopyFile, from);
  if (S_ISDIR(fromInfo.st_mode)) return Fail(kErrorAccessDenied);
  auto& table = OpenFileTable::Instance();
  if (table.DeniesCopyRead(KeyOf(fromInfo))) return Fail(kErrorSharingViolation);

  const std::string folder = ParentFolder(to);
  struct stat folderInfo {};
  if (::stat(folder.c_str(), &folderInfo) != 0) return FailErrno(FileCall::CopyFile, to);
  if (!S_ISDIR(folderInfo.st_mode)) return Fail(kErrorPathNotFound);
  struct stat toInfo {};
  if (::stat(to.c_str(), &toInfo) == 0) {
    if (failIfExists) return Fail(kErrorFileExists);
    if (S_ISDIR(toInfo.st_mode) || IsReadOnly(toInfo)) return Fail(kErrorAccessDenied);
    if (KeyOf(toInfo) == KeyOf(fromInfo)) return Fail(kErrorSharingViolation);
  }

  // The copy is built under a temporary name and renamed into place, so a failure part way
  // never leaves half a destination.
  std::string temporary;
  if (int error = CopyToTemporary(in.get(), fromInfo, folder, &temporary)) {
    return FailErrno(error, FileCall::CopyFile, to);
  }
  int error = 0;
  if (failIfExists) {
    error = RenameNoReplace(temporary, to);
  } else {
    auto frozen = table.Freeze();
    if (::stat(to.c_str(), &toInfo) == 0 && table.IsOpenFrozen(KeyOf(toInfo))) {
      ::unlink(temporary.c_str());
      return Fail(kErrorSharingViolation);
    }
    if (::rename(temporary.c_str(), to.c_str()) != 0) error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return FailErrno(error, FileCall::CopyFile, to);
  }
  return kErrorSuccess;
}

WinError PosixFiles::MoveFile(std::string_view source, std::string_view destination) {
  const std::string from(source);
  const std::string to(destination);
  struct stat fromInfo {};
  if (::lstat(from.c_str(), &fromInfo) != 0) return FailErrno(FileCall::MoveFile, from);
  struct stat toInfo {};
  if (::lstat(to.c_str(), &toInfo) == 0) return Fail(kErrorAlreadyExists);

  auto& table = OpenFileTable::Instance();
  int error = 0;
  {
    auto frozen = table.Freeze();
    if (table.IsOpenFrozen(KeyOf(fromInfo))) return Fail(kErrorSharingViolation);
    error = RenameNoReplace(from, to);
  }
  if (error == 0) return kErrorSuccess;
  if (error == ENOENT && ::lstat(from.c_str(), &fromInfo) != 0) {
    return FailErrno(FileCall::MoveFile, from);
  }
  if (error != EXDEV) return FailErrno(error, FileCall::MoveFile, to);

  // Another file system: files move by copy and delete, folders cannot move there.
  if (S_ISDIR(fromInfo.st_mode)) return Fail(kErrorNotSameDevice);
  if (WinError copied = CopyFile(from, to, true)) {
    return Fail(copied == kErrorFileExists ? kErrorAlreadyExists : copied);
  }
  error = 0;
  {
    auto frozen = table.Freeze();
    if (table.IsOpenFrozen(KeyOf(fromInfo))) {
      error = EBUSY;
    } else if (::unlink(from.c_str()) != 0) {
      error = errno;
    }
  }
  if (error != 0) {
    ::unlink(to.c_str());
    return FailErrno(error, FileCall::MoveFile, from);
  }
  return kErrorSuccess;
}

WinError PosixFiles::MoveFileReplacing(std::string_view source, std::string_view destination) {
  const std::string from(source);
  const std::string to(destination);
  struct stat fromInfo {};
  if (::lstat(from.c_str(), &fromInfo) != 0) return FailErrno(FileCall::MoveFile, from);
  auto& table = OpenFileTable::Instance();
  auto frozen = table.Freeze();
  struct stat toInfo {};
  if (::lstat(to.c_str(), &toInfo) == 0) {
    // MoveFileEx replaces files only, and no read-only one.
    if (S_ISDIR(toInfo.st_mode) || S_ISDIR(fromInfo.st_mode) || IsReadOnly(toInfo))
      return Fail(kErrorAccessDenied);
    if (table.IsOpenFrozen(KeyOf(toInfo))) return Fail(kErrorSharingViolation);
  }
  if (table.IsOpenFrozen(KeyOf(fromInfo))) return Fail(kErrorSharingViolation);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    if (errno == EXDEV) return Fail(kErrorNotSameDevice);
    return FailErrno(FileCall::MoveFile, to);
  }
  return kErrorSuccess;
}

WinError PosixFiles::DeleteFile(std::string_view path) {
  const std::string file(path);
  auto& table = OpenFileTable::Instance();
  auto frozen = table.Freeze();
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return FailErrno(FileCall::DeleteFile, file);
  // Windows refuses to delete a folder or a read-only file; root would not be refused here.
  if (S_ISDIR(info.st_mode) || IsReadOnly(info)) return Fail(kErrorAccessDenied);
  if (table.IsOpenFrozen(KeyOf(info))) return Fail(kErrorSharingViolation);
  if (::unlink(file.c_str()) != 0) return FailErrno(FileCall::DeleteFile, file);
  return kErrorSuccess;
}

std::uint32_t PosixFiles::GetFileAttributes(std::string_view path) {
  const std::string file(path);
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    FailErrno(FileCall::GetAttributes, file);
    return kInvalidFileAttributes;
  }
  return WindowsAttributes(info);
}

WinError PosixFiles::SetFileAttributes(std::string_view path, std::uint32_t attributes) {
  const std::string file(path);
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return FailErrno(FileCall::SetAttributes, file);
  // On folders Windows keeps the read-only attribute as a mere hint for the shell; taking the
  // write bits away would lock the folder, so folders are left as they are.
  if (S_ISDIR(info.st_mode)) return kErrorSuccess;
  const mode_t mode = info.st_mode & 07777;
  // Clearing read-only gives write back to the owner only: never more than the owner asked for.
  const mode_t wanted = (attributes & kFileAttributeReadOnly) != 0
                            ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                            : mode | S_IWUSR;
  if (wanted != mode && ::chmod(file.c_str(), wanted) != 0) {
    return FailErrno(FileCall::SetAttributes, file);
  }
  return kErrorSuccess;
}

WinError PosixFiles::FindFiles(std::string_view pattern, std::vector<FindData>* entries) {
  entries->clear();
  const auto slash = pattern.rfind('/');
  const std::string folder = slash == std::string_view::npos ? "."
                             : slash == 0                    ? "/"
                                          : std::string(pattern.substr(0, slash));
  const std::string_view mask =
      slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);

  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return FailErrno(FileCall::FindFiles, folder);
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* item = ::readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name != "." && name != ".." && !mask.empty() && MatchesDosMask(mask, name)) {
      names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end(), ListedBefore);

  // "." and ".." come first, as a real folder lists them.
  for (const char* special : {".", ".."}) {
    struct stat info {};
    if (!mask.empty() && MatchesDosMask(mask, special) &&
        ::fstatat(::dirfd(dir), special, &info, 0) == 0) {
      entries->push_back(EntryOf(special, info));
    }
  }
  for (auto& name : names) {
    struct stat info {};
    // A dangling link is still listed, like a reparse point; a name gone meanwhile is not.
    if (::fstatat(::dirfd(dir), name.c_str(), &info, 0) != 0 &&
        ::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    entries->push_back(EntryOf(std::move(name), info));
  }
  ::closedir(dir);
  if (entries->empty()) return Fail(kErrorFileNotFound);
  return kErrorSuccess;
}

WinError PosixFiles::OpenFile(std::string_view path, const OpenFileOptions& options,
                              std::unique_ptr<FileStream>* stream) {
  stream->reset();
  const std::string file(path);
  const auto disposition = options.disposition;
  // Replacing a file's contents writes to it, whatever access the caller asked for.
  const bool writes = options.write || disposition == CreateDisposition::CreateAlways;
  // Opened without blocking, so a FIFO answers at once and is refused below.
  const int flags =
      O_CLOEXEC | O_NONBLOCK | (writes ? (options.read ? O_RDWR : O_WRONLY) : O_RDONLY);
  const FileAccess access{options.read, options.write, options.shareRead, options.shareWrite};
  auto& table = OpenFileTable::Instance();

  // A delete may slip in between the open and its registration; the open then starts again,
  // so the caller sees one of the two orders Windows allows.
  for (int attempt = 0;; ++attempt) {
    bool existed = false;
    int fd = -1;
    if (disposition == CreateDisposition::CreateNew) {
      fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, 0666);
    } else if (disposition == CreateDisposition::OpenExisting) {
      fd = ::open(file.c_str(), flags);
      existed = true;
    } else {
      for (int tries = 0; tries < 8 && fd < 0; ++tries) {
        fd = ::open(file.c_str(), flags);
        existed = fd >= 0;
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) break;
      }
    }
    if (fd < 0) return FailErrno(FileCall::OpenFile, file);
    UniqueFd descriptor(fd);

    struct stat info {};
    if (::fstat(fd, &info) != 0) return FailErrno(FileCall::OpenFile, file);
    // Win32 opens no folder as a file, and writes to no read-only file, not even for root.
    if (S_ISDIR(info.st_mode)) return Fail(kErrorAccessDenied);
    // A FIFO, socket or device would block a read for ever or never end: no file of Windows.
    if (!S_ISREG(info.st_mode)) return Fail(kErrorCantAccessFile);
    if (existed && writes && IsReadOnly(info)) return Fail(kErrorAccessDenied);
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
      return FailErrno(FileCall::OpenFile, file);

    std::uint64_t ticket = 0;
    if (WinError refused = table.Add(fd, KeyOf(info), access, &ticket)) return Fail(refused);
    struct stat now {};
    if (attempt < 4 && (::stat(file.c_str(), &now) != 0 || KeyOf(now) != KeyOf(info))) {
      table.Remove(KeyOf(info), ticket);
      continue;
    }
    auto opened =
        std::make_unique<PosixFileStream>(descriptor.release(), KeyOf(info), ticket, access);
    if (disposition == CreateDisposition::CreateAlways && existed && ::ftruncate(fd, 0) != 0) {
      return FailErrno(FileCall::OpenFile, file);
    }
    // CreateFileA clears the last error on success, except that it tells CREATE_ALWAYS and
    // OPEN_ALWAYS callers the file was already there.
    const bool mayCreate = disposition == CreateDisposition::CreateAlways ||
                           disposition == CreateDisposition::OpenAlways;
    SetThreadLastError(mayCreate && existed ? kErrorAlreadyExists : kErrorSuccess);
    *stream = std::move(opened);
    return kErrorSuccess;
  }
}

}  // namespace lw::platform::posix
