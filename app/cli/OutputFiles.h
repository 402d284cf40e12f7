#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The files a run writes on the administrator's computer: checked before the first machine
// starts, and a default name that never replaces a list of an earlier run.
namespace lw::app::cli {

/// Throws UsageError, naming `option` and the file, when `file` cannot be written: it is a
/// folder, its folder does not exist, or that folder refuses a new file.
void CheckOutputFile(const std::filesystem::path& file, std::string_view option);

/// Creates a new empty file `folder`/`stem``extension`, or `stem`-2, `stem`-3 ... when the name
/// is taken; an existing file is never opened. Returns its path; throws std::runtime_error when
/// no file can be created.
std::filesystem::path CreateNewFile(const std::filesystem::path& folder, std::string_view stem,
                                    std::string_view extension);

}  // namespace lw::app::cli
