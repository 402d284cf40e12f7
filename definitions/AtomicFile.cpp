#include "definitions/AtomicFile.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace lw::definitions {
namespace {

std::string LastErrnoText() {
  return std::generic_category().message(errno);
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  const std::string prefix = "cannot save " + file.string() + ": ";
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  std::error_code ignored;
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      throw FileSaveError(prefix + "cannot create the temporary file " + temporary.string() + " (" +
                          LastErrnoText() + ")");
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      const std::string reason = LastErrnoText();
      std::filesystem::remove(temporary, ignored);
      throw FileSaveError(prefix + "write error (" + reason + ")");
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, ignored);
    throw FileSaveError(prefix + error.message());
  }
}

}  // namespace lw::definitions
