#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lw::tables {

/// The names of the fields a table stream file holds, read from its header alone, so that a
/// caller can tell a file of another kind before loading anything. Throws TableStreamError for
/// a file that is missing, unreadable or not a table file.
std::vector<std::string> ReadTableFileFieldNames(const std::filesystem::path& path);

}  // namespace lw::tables
