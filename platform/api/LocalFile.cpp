/*
 * Reads a local file whole into a string, up to a byte limit. It sorts the result into missing,
 * not a plain file, too large, unreadable or ok. LocalReadProblem turns that status into the
 * phrase for a message.
 */
#include "platform/api/LocalFile.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace lw::platform {

LocalReadStatus ReadLocalFile(const std::filesystem::path& file, std::size_t maxBytes,
                              std::string* bytes) {
  bytes->clear();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  // This is checked before `error`, so a missing file gives Missing whether or not status also set
  // an error code.
  if (status.type() == std::filesystem::file_type::not_found) return LocalReadStatus::Missing;
  if (error) return LocalReadStatus::Unreadable;
  // Looked at before opening: opening a FIFO would already wait for a writer.
  if (status.type() != std::filesystem::file_type::regular) return LocalReadStatus::NotAFile;
  std::ifstream in(file, std::ios::binary);
  if (!in) return LocalReadStatus::Unreadable;
  char buffer[65536];
  while (true) {
    // One byte more than allowed tells a file that is too long from one that just fits.
    const std::size_t room = std::min(sizeof buffer, maxBytes + 1 - bytes->size());
    in.read(buffer, static_cast<std::streamsize>(room));
    bytes->append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes->size() > maxBytes) {
      bytes->clear();
      return LocalReadStatus::TooLarge;
    }
    // End of file and read errors both end the loop; bad() below tells an error from a normal end.
    if (!in) break;
  }
  if (in.bad()) {
    bytes->clear();
    return LocalReadStatus::Unreadable;
  }
  return LocalReadStatus::Ok;
}

std::string LocalReadProblem(LocalReadStatus status, std::size_t maxBytes) {
  switch (status) {
    case LocalReadStatus::Ok:
      return {};
    case LocalReadStatus::Missing:
      return "does not exist";
    case LocalReadStatus::NotAFile:
      return "is not a plain file";
    case LocalReadStatus::TooLarge:
      return "is larger than " + std::to_string(maxBytes / kMiB) +
             " MiB, more than a real one holds";
    case LocalReadStatus::Unreadable:
      return "cannot be read";
  }
  return {};
}

}  // namespace lw::platform
