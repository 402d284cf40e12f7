#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Preferences.h"
#include "platform/regfile/RegFile.h"

namespace lw::platform::regfile {

/// The program's per-user store on systems without Windows: `<folder>/HKCU.reg`, a
/// "Windows Registry Editor Version 5.00" file in UTF-8 whose keys lie below HKEY_CURRENT_USER,
/// so a person can read and edit it.
///
/// The file is read at first use and again whenever it changed on disk. Every change rewrites the
/// whole file through a temporary file in the same folder and a rename, so readers never see half
/// a file; writers of the same file, in this process or another, take turns through an flock on
/// `HKCU.reg.lock` and re-read the file first, so no one's change is lost. A malformed file is
/// left as it is: the store reads as empty, refuses changes (ERROR_BADDB; for a file it cannot
/// read, that read error's code) until the file is repaired, and LoadError() says what is wrong.
/// Failed writes answer a Windows code (5 access denied, 112 disk full, ...) and leave the old
/// file. Thread-safe.
class RegFilePreferences : public lw::platform::Preferences {
 public:
  explicit RegFilePreferences(std::filesystem::path folder);

  WinError QueryValue(std::string_view keyPath, std::string_view name, RegData* data) override;
  WinError SetValue(std::string_view keyPath, std::string_view name, const RegData& data) override;
  WinError DeleteValue(std::string_view keyPath, std::string_view name) override;
  WinError EnumValues(std::string_view keyPath, std::vector<std::string>* names) override;
  WinError EnumKeys(std::string_view keyPath, std::vector<std::string>* names) override;

  /// Why the file could not be used ("<path>: line N: ..."), or empty when it was read or does
  /// not exist yet.
  std::string LoadError() override;

  const std::filesystem::path& filePath() const { return file_; }

 private:
  // What identifies one version of the file on disk; a rewrite always changes the inode.
  struct FileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };

  void RefreshLocked();
  void LoadLocked();
  std::shared_ptr<RegKey> FindKeyLocked(std::string_view keyPath) const;
  /// Runs `change` on a copy of the tree under the file lock and stores the result.
  WinError ModifyLocked(const std::function<WinError(RegKey& root)>& change);
  WinError SaveLocked(const RegDocument& document);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::filesystem::path lockFile_;
  std::mutex mutex_;
  bool loaded_ = false;
  FileStamp stamp_;
  RegDocument document_;
  std::string loadError_;
  WinError loadFailure_ = kErrorBadDbConfig;  // what changes answer while loadError_ is set
};

}  // namespace lw::platform::regfile
