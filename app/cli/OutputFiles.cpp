#include "app/cli/OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

#include "app/cli/CliContext.h"

namespace lw::app::cli {
namespace {

constexpr int kMaxSuffix = 999;

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

/// Creates `path` only when nothing has that name; errno tells why not.
bool CreateExclusively(const std::filesystem::path& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.string().c_str(), "wx");
  if (!file) return false;
  return std::fclose(file) == 0;
}

}  // namespace

void CheckOutputFile(const std::filesystem::path& file, std::string_view option) {
  const std::string where = std::string(option) + " " + file.string() + ": ";
  std::error_code error;
  if (std::filesystem::is_directory(file, error))
    throw UsageError(where + "is a folder; give a file name");
  const std::filesystem::path folder = FolderOf(file);
  if (!std::filesystem::is_directory(folder, error))
    throw UsageError(where + "the folder " + folder.string() + " does not exist");
  // Saves go through a new file in the same folder, so that is what must succeed.
  std::random_device random;
  const std::filesystem::path probe =
      folder / (".linkwright-probe-" + std::to_string(random()) + ".tmp");
  if (!CreateExclusively(probe)) {
    throw UsageError(where + "cannot write in the folder " + folder.string() + " (" +
                     std::generic_category().message(errno) + ")");
  }
  std::filesystem::remove(probe, error);
}

std::filesystem::path CreateNewFile(const std::filesystem::path& folder, std::string_view stem,
                                    std::string_view extension) {
  for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
    std::string name(stem);
    if (suffix > 1) name += "-" + std::to_string(suffix);
    name += extension;
    const std::filesystem::path path = folder / name;
    if (CreateExclusively(path)) return path;
    if (errno != EEXIST)
      throw std::runtime_error(path.string() + ": cannot be created (" +
                               std::generic_category().message(errno) + ")");
  }
  throw std::runtime_error("no free name for " + std::string(stem) + std::string(extension) +
                           " in " + folder.string());
}

}  // namespace lw::app::cli
