#include "adminlib/FileOps.h"

#include <exception>
#include <memory>
#include <vector>

#include "adminlib/AdminPaths.h"
#include "adminlib/LastError.h"

namespace lw::adminlib {
namespace {

using platform::WinError;

bool Succeeded(WinError error) {
  if (error == platform::kErrorSuccess) return true;
  SetLastErrorCode(error);
  return false;
}

bool FileExists(platform::Platform& p, std::string_view path) {
  const std::uint32_t attributes = p.files->GetFileAttributes(path);
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) == 0;
}

// CopyOneFile, telling whether an existing destination was kept instead of copied over.
bool CopyOrKeep(platform::Platform& p, std::string_view source, std::string_view destination,
                int copyMode, bool& kept) {
  kept = copyMode == kCopyModeKeepExisting && FileExists(p, destination);
  if (kept) return true;
  return Succeeded(
      p.files->CopyFile(source, destination, /*failIfExists=*/copyMode != kCopyModeOverwrite));
}

// Length of the part of a path that is never created: "X:" or "\\SERVER\SHARE".
std::size_t RootLength(std::string_view path) {
  if (path.starts_with("\\\\")) {
    const std::size_t serverEnd = path.find('\\', 2);
    if (serverEnd == std::string_view::npos) return path.size();
    const std::size_t shareEnd = path.find('\\', serverEnd + 1);
    return shareEnd == std::string_view::npos ? path.size() : shareEnd;
  }
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

}  // namespace

bool CopyOneFile(platform::Platform& p, std::string_view source, std::string_view destination,
                 int copyMode) {
  bool kept = false;
  return CopyOrKeep(p, source, destination, copyMode, kept);
}

bool MoveOneFile(platform::Platform& p, std::string_view source, std::string_view destination,
                 int copyMode) {
  bool kept = false;
  if (!CopyOrKeep(p, source, destination, copyMode, kept)) return false;
  // Deleting a source whose contents went nowhere would lose them.
  if (kept) return true;
  return DeleteOneFile(p, source);
}

bool DeleteOneFile(platform::Platform& p, std::string_view file) {
  return Succeeded(p.files->DeleteFile(file));
}

bool IsFolderEmpty(platform::Platform& p, std::string_view folder) {
  if (!DirectoryExists(p, folder)) {
    SetLastErrorCode(platform::kErrorDirectory);
    return false;
  }
  std::vector<platform::FindData> entries;
  const WinError error = p.files->FindFiles(IncludeTrailingBackslash(folder) + "*", &entries);
  // A folder that cannot be listed is not known to be empty.
  if (error != platform::kErrorSuccess && error != platform::kErrorFileNotFound) {
    SetLastErrorCode(error);
    return false;
  }
  for (const platform::FindData& entry : entries) {
    if (IsRealEntryName(entry.name)) {
      SetLastErrorCode(platform::kErrorDirNotEmpty);
      return false;
    }
  }
  return true;
}

bool RemoveEmptyFolder(platform::Platform& p, std::string_view folder) {
  if (!IsFolderEmpty(p, folder)) return false;
  try {
    return Succeeded(p.files->RemoveDirectory(folder));
  } catch (const std::exception& e) {
    SetLastErrorText(e.what());
    return false;
  }
}

bool PathExists(platform::Platform& p, std::string_view pathOrPattern) {
  std::vector<platform::FindData> entries;
  return p.files->FindFiles(pathOrPattern, &entries) == platform::kErrorSuccess && !entries.empty();
}

bool IsFileInUse(platform::Platform& p, std::string_view file) {
  platform::OpenFileOptions options;
  options.disposition = platform::CreateDisposition::OpenExisting;
  options.read = true;
  options.write = true;
  options.shareRead = false;
  options.shareWrite = false;
  std::unique_ptr<platform::FileStream> stream;
  return p.files->OpenFile(file, options, &stream) != platform::kErrorSuccess;
}

bool ForceDirectories(platform::Platform& p, std::string_view folder, bool knownMissing) {
  const std::string path = ExcludeTrailingBackslash(folder);
  if (path.empty()) {
    SetLastErrorCode(platform::kErrorPathNotFound);
    return false;
  }
  const std::size_t root = RootLength(path);
  if (path.size() <= root) return true;
  if (!knownMissing && DirectoryExists(p, path)) return true;
  const auto parentOf = [root](const std::string& level) {
    const std::size_t slash = level.rfind('\\');
    return slash == std::string::npos || slash < root ? std::string() : level.substr(0, slash);
  };
  // The folder is missing. Its missing parents are found by creating upwards from its parent
  // until a creation succeeds or finds its folder there: one call per level, where a check and
  // then a creation would cost two.
  std::vector<std::string> missing = {path};
  for (std::string parent = parentOf(path); parent.size() > root; parent = parentOf(parent)) {
    const WinError error = p.files->CreateDirectory(parent);
    if (error == platform::kErrorSuccess || error == platform::kErrorAlreadyExists) break;
    if (error != platform::kErrorPathNotFound) return Succeeded(error);
    missing.push_back(parent);
  }
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    const WinError error = p.files->CreateDirectory(*level);
    // Another worker may have created it meanwhile; a parent found there is taken as a folder
    // (creating inside a file fails).
    if (error == platform::kErrorAlreadyExists && (*level != path || DirectoryExists(p, path)))
      continue;
    if (!Succeeded(error)) return false;
  }
  return true;
}

bool DirectoryExists(platform::Platform& p, std::string_view folder) {
  const std::uint32_t attributes = p.files->GetFileAttributes(folder);
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) != 0;
}

bool IsRealEntryName(std::string_view name) {
  if (name.find_first_of("\\/") != std::string_view::npos) return false;
  return name.find_first_not_of(". ") != std::string_view::npos;
}

}  // namespace lw::adminlib
