#include "platform/posix/PosixErrors.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace lw::platform::posix {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ExistsAsNonDirectory(std::string_view path) {
  struct stat info {};
  return ::lstat(std::string(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// A missing name is "file not found" when its folder exists and "path not found" when the
// folder itself is missing, exactly as Win32 tells the two apart.
WinError MissingName(FileCall call, std::string_view path) {
  if (call == FileCall::CreateDirectory || call == FileCall::FindFiles) return kErrorPathNotFound;
  return ParentFolderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
}

}  // namespace

std::string ParentFolder(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

bool ParentFolderExists(std::string_view path) {
  return IsDirectory(ParentFolder(path));
}

WinError WinErrorFromErrno(int error, FileCall call, std::string_view path) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return MissingName(call, path);
    case ENOTDIR:
      // rmdir of a file says ENOTDIR too; Win32 calls that "the directory name is invalid".
      if (call == FileCall::RemoveDirectory && ExistsAsNonDirectory(path)) return kErrorDirectory;
      return kErrorPathNotFound;
    case EEXIST:
      if (call == FileCall::RemoveDirectory) return kErrorDirNotEmpty;
      if (call == FileCall::CreateDirectory || call == FileCall::MoveFile) {
        return kErrorAlreadyExists;
      }
      return kErrorFileExists;
    case ENOTEMPTY:
      return call == FileCall::MoveFile ? kErrorAlreadyExists : kErrorDirNotEmpty;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return kErrorSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case EROFS:
      return kErrorWriteProtect;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case ELOOP:
      return kErrorPathNotFound;
    case EXDEV:
      return kErrorNotSameDevice;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EBADF:
      return kErrorInvalidHandle;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENXIO:  // a FIFO without reader, a device without its hardware
      return kErrorCantAccessFile;
    case EIO:
      return call == FileCall::Read ? kErrorReadFault : kErrorWriteFault;
    default:
      return kErrorGenFailure;
  }
}

}  // namespace lw::platform::posix
