#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Whole reads of the program's own files and of files a user hands it (lab.json, hives, the
// definition store), whose size someone else decides: each kind has a limit no real file of it
// comes near, and only plain files are read, so a huge file, a FIFO or a device cannot take the
// program's memory or block it.
namespace lw::platform {

inline constexpr std::size_t kMiB = 1024 * 1024;

enum class LocalReadStatus { Ok, Missing, NotAFile, TooLarge, Unreadable };

/// Reads `file` into `bytes` when it is a plain file of at most `maxBytes` bytes; `bytes` is
/// empty on any other answer.
LocalReadStatus ReadLocalFile(const std::filesystem::path& file, std::size_t maxBytes,
                              std::string* bytes);

/// What went wrong, to follow the file's name: "does not exist", "is not a plain file", "is
/// larger than 64 MiB, more than a real one holds", "cannot be read". Empty for Ok.
std::string LocalReadProblem(LocalReadStatus status, std::size_t maxBytes);

}  // namespace lw::platform
