#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/api/System.h"

namespace lw::platform::posix {

/// WaitForSingleObject's INFINITE.
inline constexpr std::uint32_t kInfiniteWait = 0xFFFFFFFF;

/// The lock file that stands for the named mutex `name`: in $XDG_RUNTIME_DIR when it is usable,
/// otherwise in /tmp, named after a hash of the exact name (Win32 mutex names keep their case).
std::string NamedMutexLockPath(std::string_view name);

/// A named mutex made of a lock file and flock. Each object opens the file on its own, and flock
/// locks of separate opens exclude each other even inside one process, so threads and processes
/// are serialised alike. Like a Win32 mutex it belongs to the thread that took it, which may take
/// it again (each Wait then needs its Release).
class FlockNamedMutex : public NamedMutex {
 public:
  /// Opens (creating when missing) the lock file of `name`.
  static WinError Open(std::string_view name, std::unique_ptr<NamedMutex>* mutex);

  explicit FlockNamedMutex(int fd) : fd_(fd) {}
  ~FlockNamedMutex() override;
  FlockNamedMutex(const FlockNamedMutex&) = delete;
  FlockNamedMutex& operator=(const FlockNamedMutex&) = delete;

  /// Polls for the lock until it is taken or `milliseconds` (kInfiniteWait: never) have passed.
  WinError Wait(std::uint32_t milliseconds) override;
  /// ERROR_NOT_OWNER when the calling thread does not own the mutex.
  WinError Release() override;

 private:
  std::mutex state_;
  int fd_;
  std::thread::id owner_;
  std::uint32_t depth_ = 0;
};

}  // namespace lw::platform::posix
