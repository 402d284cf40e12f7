#include "platform/NewFile.h"

#include <cerrno>

namespace lw::platform {

std::FILE* CreateNewFileForWriting(const std::filesystem::path& path, std::error_code& error) {
  errno = 0;
  // "x" is O_EXCL: it fails on any existing name, a dangling link included.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  error = file ? std::error_code() : std::error_code(errno ? errno : EIO, std::generic_category());
  return file;
}

}  // namespace lw::platform
