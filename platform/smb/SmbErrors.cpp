/*
 * Holds the fixed errno-to-Win32 table. The SmbCall argument changes the answer only where Win32
 * words one failure differently per call, and any errno not listed becomes ERROR_GEN_FAILURE.
 */
#include "platform/smb/SmbErrors.h"

#include <cerrno>

namespace lw::platform::smb {

WinError WinErrorFromSmbErrno(int error, SmbCall call) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return call == SmbCall::CreateDirectory || call == SmbCall::FindFiles ? kErrorPathNotFound
                                                                            : kErrorFileNotFound;
    // For RemoveDirectory, ENOTDIR means the name is a file, which gets ERROR_DIRECTORY; for any
    // other call, a component of the path was not a folder.
    case ENOTDIR:
      return call == SmbCall::RemoveDirectory ? kErrorDirectory : kErrorPathNotFound;
    case EEXIST:
      return call == SmbCall::CreateDirectory || call == SmbCall::MoveFile ? kErrorAlreadyExists
                                                                           : kErrorFileExists;
    case ENOTEMPTY:
      return kErrorDirNotEmpty;
    case EACCES:
    case EPERM:
    // A folder where a file was expected is refused with access denied, as Windows refuses it;
    // DeleteFile sets EISDIR for exactly this case.
    case EISDIR:
      return kErrorAccessDenied;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case EROFS:
      return kErrorWriteProtect;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case EXDEV:
      return kErrorNotSameDevice;
    // The machine cannot be reached: Windows says the network path was not found.
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH:
    case ENETDOWN:
    case ETIMEDOUT:
    case ENXIO:
      return kErrorBadNetPath;
    // The session went away under an open request.
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ENOTCONN:
      return kErrorNetNameDeleted;
    case ENODEV:
      return kErrorBadNetName;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EBADF:
      return kErrorInvalidHandle;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOTSUP:
    case ENOSYS:
      return kErrorNotSupported;
    case EIO:
      // EIO only says the transfer failed, so the direction comes from the call: Read gives a read
      // fault, and every other call gives a write fault.
      return call == SmbCall::Read ? kErrorReadFault : kErrorWriteFault;
    default:
      return kErrorGenFailure;
  }
}

}  // namespace lw::platform::smb
