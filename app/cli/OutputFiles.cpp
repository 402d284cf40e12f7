/*
 * Checks output paths before a run and creates new files without ever opening an existing one.
 * Both rest on exclusive creation. CheckOutputFile creates and then removes a randomly named probe
 * in the target folder. CreateNewFile tries numbered names until one is free.
 */
#include "app/cli/OutputFiles.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

#include "app/cli/CliContext.h"
#include "platform/NewFile.h"

namespace lw::app::cli {
namespace {

constexpr int kMaxSuffix = 999;

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  // A bare file name has no parent path, so its folder is the current one.
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

/// Creates `path` only when nothing has that name; `error` tells why not.
bool CreateExclusively(const std::filesystem::path& path, std::error_code& error) {
  std::FILE* file = platform::CreateNewFileForWriting(path, error);
  if (!file) return false;
  if (std::fclose(file) == 0) return true;
  // A file that was created but did not close cleanly still counts as a failure.
  error = std::make_error_code(std::errc::io_error);
  return false;
}

}  // namespace

void CheckOutputFile(const std::filesystem::path& file, std::string_view option) {
  const std::string where = std::string(option) + " " + file.string() + ": ";
  std::error_code error;
  // The error_code overloads return false instead of throwing when a path cannot be examined. A
  // file that does not exist yet therefore passes this check.
  if (std::filesystem::is_directory(file, error))
    throw UsageError(where + "is a folder; give a file name");
  const std::filesystem::path folder = FolderOf(file);
  if (!std::filesystem::is_directory(folder, error))
    throw UsageError(where + "the folder " + folder.string() + " does not exist");
  // Saves go through a new file in the same folder, so that is what must succeed.
  std::random_device random;
  const std::filesystem::path probe =
      folder / (".linkwright-probe-" + std::to_string(random()) + ".tmp");
  std::error_code createError;
  if (!CreateExclusively(probe, createError)) {
    throw UsageError(where + "cannot write in the folder " + folder.string() + " (" +
                     createError.message() + ")");
  }
  // Removal errors are ignored, since the folder has already proved writable.
  std::filesystem::remove(probe, error);
}

std::filesystem::path CreateNewFile(const std::filesystem::path& folder, std::string_view stem,
                                    std::string_view extension) {
  for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
    std::string name(stem);
    // Example: stem failed and extension .fcl try failed.fcl, then failed-2.fcl, and so on up to
    // failed-999.fcl.
    if (suffix > 1) name += "-" + std::to_string(suffix);
    name += extension;
    const std::filesystem::path path = folder / name;
    std::error_code createError;
    if (CreateExclusively(path, createError)) return path;
    // Only a taken name moves on to the next suffix; any other error stops the search at once.
    if (createError != std::errc::file_exists)
      throw std::runtime_error(path.string() + ": cannot be created (" + createError.message() +
                               ")");
  }
  throw std::runtime_error("no free name for " + std::string(stem) + std::string(extension) +
                           " in " + folder.string());
}

}  // namespace lw::app::cli
