#pragma once

#include "platform/api/WinError.h"

namespace lw::platform::smb {

/// The Win32 call a libsmbclient failure happened in: Win32 words some failures differently per
/// call (an existing name is 183 for CreateDirectory but 80 for CopyFile).
enum class SmbCall {
  CreateDirectory,
  RemoveDirectory,
  CopyFile,
  MoveFile,
  DeleteFile,
  GetAttributes,
  SetAttributes,
  FindFiles,
  OpenFile,
  Read,
  Write,
  OpenPipe,
};

/// The Win32 code for `error`, the errno libsmbclient left after failing in `call`. This is the
/// one table of the backend; where errno is ambiguous the caller asks the machine once more
/// (SmbDiagnosis) before settling on the code:
/// - EACCES is a refused logon as much as a refused access; it maps to ERROR_ACCESS_DENIED here.
/// - ENOENT is a missing file, a missing folder or a missing share; it maps to the file or the
///   path here, as the call names one or the other.
/// - EINVAL is what libsmbclient answers for a name that does not resolve; ERROR_INVALID_PARAMETER
///   here.
WinError WinErrorFromSmbErrno(int error, SmbCall call);

}  // namespace lw::platform::smb
