#include "adminlib/FileTree.h"

#include <algorithm>
#include <vector>

#include "adminlib/AdminPaths.h"
#include "adminlib/LastError.h"
#include "adminlib/MachineNames.h"

namespace lw::adminlib {
namespace {

using platform::FindData;
using platform::WinError;

// A junction or symbolic link: walking into it would reach folders outside the tree.
constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A folder's path in one spelling, so two spellings of one folder compare equal: separators
// unified, "." and ".." applied, capitals, and the local computer's own shares as drive paths.
std::string FolderKey(platform::Platform& p, std::string_view path) {
  const bool unc = path.starts_with("\\\\") || path.starts_with("//");
  std::vector<std::string> components;
  std::string component;
  auto flush = [&] {
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    component.clear();
  };
  for (const char c : path) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      component += Upper(c);
    }
  }
  flush();
  bool asUnc = unc;
  if (unc && components.size() >= 2 && p.system && IsLocalMachine(p, components[0]) &&
      components[1].size() == 2 && components[1][1] == '$') {
    components.erase(components.begin());
    components[0][1] = ':';
    asUnc = false;
  }
  std::string key = asUnc ? "\\\\" : "";
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) key += '\\';
    key += components[i];
  }
  return key;
}

class TreeWalk {
 public:
  TreeWalk(platform::Platform& p, TreeMode mode, std::string_view mask,
           const TreeFileCallback& callback, bool includeSubfolders, int copyMode,
           bool stopAtFirstError, std::string_view destination)
      : p_(p),
        mode_(mode),
        mask_(mask),
        callback_(callback),
        includeSubfolders_(includeSubfolders),
        copyMode_(copyMode),
        stop_(stopAtFirstError),
        destinationKey_(mode == TreeMode::Delete ? std::string() : FolderKey(p, destination)) {}

  bool Process(const std::string& folder, const std::string& destination) {
    std::vector<FindData> listing;
    const WinError listed = p_.files->FindFiles(IncludeTrailingBackslash(folder) + "*", &listing);
    // A folder that cannot be read is a failure, not an empty tree.
    if (listed != platform::kErrorSuccess && listed != platform::kErrorFileNotFound) {
      SetLastErrorCode(listed);
      return false;
    }
    if (mode_ != TreeMode::Delete && !ForceDirectories(p_, destination)) return false;

    std::vector<FindData> work;
    if (includeSubfolders_) {
      for (const FindData& entry : listing) {
        if ((entry.attributes & platform::kFileAttributeDirectory) != 0 &&
            IsRealEntryName(entry.name)) {
          work.push_back(entry);
        }
      }
    }
    for (const FindData& entry : listing) {
      // Files of every attribute (read-only, hidden, system, archive, ...); no folders.
      if ((entry.attributes & platform::kFileAttributeDirectory) == 0 &&
          IsRealEntryName(entry.name) && MatchesMask(entry.name, mask_)) {
        work.push_back(entry);
      }
    }
    if (work.empty() && !includeSubfolders_) {
      SetLastErrorCode(platform::kErrorFileNotFound);
      return false;
    }

    bool succeeded = true;
    for (const FindData& entry : work) {
      const std::string path = IncludeTrailingBackslash(folder) + entry.name;
      const std::string target = mode_ == TreeMode::Delete
                                     ? std::string()
                                     : IncludeTrailingBackslash(destination) + entry.name;
      const bool ok = (entry.attributes & platform::kFileAttributeDirectory) != 0
                          ? ProcessFolder(path, target, entry.attributes)
                          : ProcessFile(path, target, entry.attributes);
      if (!ok) {
        succeeded = false;
        if (stop_) break;
      }
    }

    if (succeeded && (mode_ == TreeMode::Delete || mode_ == TreeMode::Move) &&
        HoldsNoRealEntry(folder)) {
      p_.files->SetFileAttributes(folder, platform::kFileAttributeNormal);
      if (WinError error = p_.files->RemoveDirectory(folder)) {
        SetLastErrorCode(error);
        return false;
      }
    }
    return succeeded;
  }

 private:
  bool ProcessFolder(const std::string& path, const std::string& target, std::uint32_t attributes) {
    // Neither followed: a link out of the tree, nor the destination growing inside the source
    // (walking it would copy the copy again, without end).
    if ((attributes & kFileAttributeReparsePoint) != 0) return true;
    if (mode_ != TreeMode::Delete && FolderKey(p_, path) == destinationKey_) return true;
    return Process(path, target);
  }

  bool ProcessFile(const std::string& path, const std::string& target, std::uint32_t attributes) {
    if (callback_ && !callback_(path, attributes)) {
      SetLastErrorCode(platform::kErrorCancelled);
      return false;
    }
    p_.files->SetFileAttributes(path, platform::kFileAttributeNormal);
    switch (mode_) {
      case TreeMode::Delete:
        return DeleteOneFile(p_, path);
      case TreeMode::Copy:
        return CopyOneFile(p_, path, target, copyMode_);
      case TreeMode::Move:
        return MoveOneFile(p_, path, target, copyMode_);
    }
    return false;
  }

  // IsFolderEmpty without its records: a folder left holding files is no failure here.
  bool HoldsNoRealEntry(const std::string& folder) {
    std::vector<FindData> listing;
    const WinError error = p_.files->FindFiles(IncludeTrailingBackslash(folder) + "*", &listing);
    if (error != platform::kErrorSuccess && error != platform::kErrorFileNotFound) return false;
    return std::none_of(listing.begin(), listing.end(),
                        [](const FindData& entry) { return IsRealEntryName(entry.name); });
  }

  platform::Platform& p_;
  const TreeMode mode_;
  const std::string_view mask_;
  const TreeFileCallback& callback_;
  const bool includeSubfolders_;
  const int copyMode_;
  const bool stop_;
  const std::string destinationKey_;
};

}  // namespace

bool ProcessTree(platform::Platform& p, TreeMode mode, std::string_view folder,
                 std::string_view mask, const TreeFileCallback& callback, bool includeSubfolders,
                 int copyMode, bool stopAtFirstError, std::string_view destination) {
  TreeWalk walk(p, mode, mask, callback, includeSubfolders, copyMode, stopAtFirstError,
                destination);
  return walk.Process(
      ExcludeTrailingBackslash(folder),
      mode == TreeMode::Delete ? std::string() : ExcludeTrailingBackslash(destination));
}

bool CopyTree(platform::Platform& p, std::string_view sourceFolder, std::string_view mask,
              std::string_view destinationFolder, const TreeFileCallback& callback,
              bool includeSubfolders, int copyMode, bool stopAtFirstError) {
  return ProcessTree(p, TreeMode::Copy, sourceFolder, mask, callback, includeSubfolders, copyMode,
                     stopAtFirstError, destinationFolder);
}

bool DeleteTree(platform::Platform& p, std::string_view folder, std::string_view mask,
                bool stopAtFirstError, const TreeFileCallback& callback, bool includeSubfolders) {
  return ProcessTree(p, TreeMode::Delete, folder, mask, callback, includeSubfolders,
                     kCopyModeKeepExisting, stopAtFirstError, {});
}

}  // namespace lw::adminlib
