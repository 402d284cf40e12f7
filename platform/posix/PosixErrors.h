#pragma once

#include <string>
#include <string_view>

#include "platform/api/WinError.h"

namespace lw::platform::posix {

// Win32 codes only this backend produces (the kernel's answers that have no other equivalent).

/// The Win32 call a POSIX failure happened in: Win32 words some failures differently per call
/// (an existing name is 183 for CreateDirectory but 80 for CopyFile).
enum class FileCall {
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
  Mutex,
};

/// The Win32 code for `error` (an errno value) raised by `call` on `path`.
WinError WinErrorFromErrno(int error, FileCall call, std::string_view path);

/// True when the folder that would hold `path` exists.
bool ParentFolderExists(std::string_view path);

/// The folder that holds `path` ("." for a bare name, "/" for a name at the root).
std::string ParentFolder(std::string_view path);

}  // namespace lw::platform::posix
