#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/api/WinError.h"

namespace lw::platform::posix {

/// Which file an open stream holds: the same file reached by two paths is one file.
struct FileKey {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileKey&) const = default;
};

/// What an open asks for and what it lets others do (CreateFileA's access and share mode).
struct FileAccess {
  bool read = false;
  bool write = false;
  bool shareRead = true;
  bool shareWrite = true;
};

/// The files this process holds open with their share modes, so opens, deletes and replaces are
/// refused with ERROR_SHARING_VIOLATION exactly where Windows refuses them. Other processes are
/// kept out, as far as they cooperate, with flock: shared while every open shares everything,
/// exclusive otherwise. One table serves the whole process.
class OpenFileTable {
 public:
  static OpenFileTable& Instance();

  /// Records an open of the file behind `fd`; kErrorSharingViolation when an open stream of this
  /// process, or another process's lock, denies it. `ticket` identifies the open for Remove.
  WinError Add(int fd, FileKey key, const FileAccess& access, std::uint64_t* ticket);
  void Remove(FileKey key, std::uint64_t ticket);

  /// Holds the table still, so a check below and the change it allows are one step.
  std::unique_lock<std::mutex> Freeze() { return std::unique_lock(mutex_); }
  /// True when some open stream holds the file (deleting or replacing it is then refused, since no
  /// open here lets others delete). The caller holds Freeze().
  bool IsOpenFrozen(FileKey key) const { return entries_.contains(key); }
  /// True when an open stream denies what CopyFile asks of its source (reading, sharing all).
  bool DeniesCopyRead(FileKey key);

 private:
  struct Entry {
    int lockFd = -1;   // a duplicate of the first open's descriptor, carrying the flock
    int lockMode = 0;  // 0, LOCK_SH or LOCK_EX
    std::map<std::uint64_t, FileAccess> opens;
  };

  static void SetLockMode(Entry& entry, int mode, bool* refused);

  std::mutex mutex_;
  std::map<FileKey, Entry> entries_;
  std::uint64_t nextTicket_ = 1;
};

}  // namespace lw::platform::posix
