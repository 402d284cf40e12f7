#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace lw::platform {

/// Creates the file `path` and opens it for binary writing, but only when nothing has that name
/// yet, not even a dangling link: an existing file is never opened, so never emptied. Null on
/// failure with `error` set, std::errc::file_exists when the name is taken. Close with fclose.
std::FILE* CreateNewFileForWriting(const std::filesystem::path& path, std::error_code& error);

}  // namespace lw::platform
