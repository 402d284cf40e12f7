#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string_view>

namespace lw::tables {

/// A file that could not be written; the message names the file and the reason.
class FileSaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Replaces `file` so that a crash or a full disk never leaves half a file: `write` fills a new
/// temporary file in the same folder, which is then renamed over `file`. The temporary gets a
/// fresh random name and is created exclusively, so a file or link planted beside `file` is
/// never followed, truncated or overwritten. On failure the old file is untouched, the temporary
/// is removed, and FileSaveError says "cannot save <file>: ..."; an exception thrown by `write`
/// passes through unchanged.
void ReplaceFileAtomically(const std::filesystem::path& file,
                           const std::function<void(std::ostream&)>& write);
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace lw::tables
