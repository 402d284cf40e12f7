#include "platform/NewFile.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "platform/win32/WinHeaders.h"

namespace lw::platform {
namespace {

// The errors a caller tells apart get their portable meaning; the rest keep Windows' number.
std::error_code ErrorOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    default:
      return {static_cast<int>(code), std::system_category()};
  }
}

}  // namespace

// The C library's "x" mode of fopen is not honoured by every Windows runtime (msvcrt opens
// and empties the existing file), so the file is created by CreateFileW with CREATE_NEW.
std::FILE* CreateNewFileForWriting(const std::filesystem::path& path, std::error_code& error) {
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrorOf(::GetLastError());
    return nullptr;
  }
  const int descriptor =
      ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor == -1) {
    ::CloseHandle(handle);
    ::DeleteFileW(path.c_str());
    error = std::make_error_code(std::errc::too_many_files_open);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(descriptor, "wb");
  if (!file) {
    ::_close(descriptor);
    ::DeleteFileW(path.c_str());
    error = std::make_error_code(std::errc::not_enough_memory);
    return nullptr;
  }
  error.clear();
  return file;
}

}  // namespace lw::platform
