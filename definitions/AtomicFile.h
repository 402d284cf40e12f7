#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace lw::definitions {

/// A file that could not be written; the message names the file and the reason.
class FileSaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Writes `bytes` to `<file>.tmp` in the same folder and renames it over `file`, so a crash or a
/// full disk never leaves half a file. On failure the old file is untouched, a temporary this
/// call created is removed, and FileSaveError says "cannot save <file>: ...".
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace lw::definitions
