#include "platform/posix/OpenFileTable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace lw::platform::posix {
namespace {

// Win32's rule: two opens coexist when each one's share mode allows the other's access.
bool Conflicts(const FileAccess& a, const FileAccess& b) {
  return (a.read && !b.shareRead) || (a.write && !b.shareWrite) || (b.read && !a.shareRead) ||
         (b.write && !a.shareWrite);
}

bool SharesAll(const FileAccess& access) {
  return access.shareRead && access.shareWrite;
}

int WantedLockMode(const std::map<std::uint64_t, FileAccess>& opens) {
  for (const auto& [ticket, access] : opens) {
    if (!SharesAll(access)) return LOCK_EX;
  }
  return LOCK_SH;
}

}  // namespace

OpenFileTable& OpenFileTable::Instance() {
  // Never destroyed: streams may close while static objects are being torn down.
  static auto* table = new OpenFileTable;
  return *table;
}

void OpenFileTable::SetLockMode(Entry& entry, int mode, bool* refused) {
  *refused = false;
  if (entry.lockFd < 0 || entry.lockMode == mode) return;
  if (::flock(entry.lockFd, mode | LOCK_NB) == 0) {
    entry.lockMode = mode;
    return;
  }
  if (errno == EWOULDBLOCK) {
    *refused = true;
    // A refused conversion may have dropped the lock held so far; take it back if we can.
    if (entry.lockMode != 0 && ::flock(entry.lockFd, entry.lockMode | LOCK_NB) != 0) {
      entry.lockMode = 0;
    }
    return;
  }
  // The file system offers no flock: other processes are simply not kept out.
  entry.lockMode = mode;
}

WinError OpenFileTable::Add(int fd, FileKey key, const FileAccess& access, std::uint64_t* ticket) {
  std::lock_guard lock(mutex_);
  const bool isNew = !entries_.contains(key);
  Entry& entry = entries_[key];
  for (const auto& [other, held] : entry.opens) {
    if (Conflicts(access, held)) return kErrorSharingViolation;
  }
  if (isNew) entry.lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  auto opens = entry.opens;
  opens.emplace(0, access);
  bool refused = false;
  SetLockMode(entry, WantedLockMode(opens), &refused);
  if (refused) {
    if (isNew) {
      if (entry.lockFd >= 0) ::close(entry.lockFd);
      entries_.erase(key);
    }
    return kErrorSharingViolation;
  }
  *ticket = nextTicket_++;
  entry.opens.emplace(*ticket, access);
  return kErrorSuccess;
}

void OpenFileTable::Remove(FileKey key, std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  entry.opens.erase(ticket);
  if (entry.opens.empty()) {
    if (entry.lockFd >= 0) ::close(entry.lockFd);  // releases the flock
    entries_.erase(found);
    return;
  }
  bool refused = false;
  SetLockMode(entry, WantedLockMode(entry.opens), &refused);
}

bool OpenFileTable::DeniesCopyRead(FileKey key) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  const FileAccess copyRead{.read = true, .write = false, .shareRead = true, .shareWrite = true};
  for (const auto& [ticket, held] : found->second.opens) {
    if (Conflicts(copyRead, held)) return true;
  }
  return false;
}

}  // namespace lw::platform::posix
