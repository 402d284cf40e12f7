#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/api/System.h"

namespace lw::platform::posix {

/// WaitForSingleObject's INFINITE.
inline constexpr std::uint32_t kInfiniteWait = 0xFFFFFFFF;

/// The lock file that stands for the named mutex `name`: in $XDG_RUNTIME_DIR when it is usable,
/// otherwise in /tmp, named after a hash of the exact name (Win32 mutex names keep their case).
std::string NamedMutexLockPath(std::string_view name);

/// A lock that serves its waiters in the order they came and may be released by any thread.
class FairLock {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  /// Takes the lock; false when `deadline` passed first (none: wait for ever).
  bool Acquire(std::optional<Deadline> deadline);
  void Release();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::deque<std::uint64_t> waiting_;
  std::uint64_t nextTicket_ = 0;
};

/// A named mutex made of a lock file and flock, for other processes, and a first-come first-served
/// lock shared by every object of the same name in this process. Threads of one process queue on it
/// in order; polling flock alone would let writers that re-take the lock at once starve a waiter
/// past its time-out. Like a Win32 mutex it belongs to the thread that took it, which may take it
/// again (each Wait then needs its Release).
class FlockNamedMutex : public NamedMutex {
 public:
  /// Opens (creating when missing) the lock file of `name`.
  static WinError Open(std::string_view name, std::unique_ptr<NamedMutex>* mutex);

  FlockNamedMutex(int fd, std::shared_ptr<FairLock> inProcess)
      : fd_(fd), inProcess_(std::move(inProcess)) {}
  ~FlockNamedMutex() override;
  FlockNamedMutex(const FlockNamedMutex&) = delete;
  FlockNamedMutex& operator=(const FlockNamedMutex&) = delete;

  /// Waits for the lock until it is taken or `milliseconds` (kInfiniteWait: never) have passed.
  WinError Wait(std::uint32_t milliseconds) override;
  /// ERROR_NOT_OWNER when the calling thread does not own the mutex.
  WinError Release() override;

 private:
  std::mutex state_;
  int fd_;
  std::shared_ptr<FairLock> inProcess_;
  std::thread::id owner_;
  std::uint32_t depth_ = 0;
};

}  // namespace lw::platform::posix
