#include "platform/posix/FlockNamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>

#include "platform/posix/PosixErrors.h"

namespace lw::platform::posix {
namespace {

std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &info) == 0 &&
      S_ISDIR(info.st_mode) && ::access(runtime, W_OK | X_OK) == 0) {
    return runtime;
  }
  return "/tmp";
}

std::string HashHex(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // 64-bit FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4)
    hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
  return hex;
}

/// The in-process lock of a lock file, shared while any object of that name lives.
std::shared_ptr<FairLock> InProcessMutex(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, std::weak_ptr<FairLock>> mutexes;
  std::lock_guard lock(guard);
  std::weak_ptr<FairLock>& slot = mutexes[path];
  std::shared_ptr<FairLock> mutex = slot.lock();
  if (!mutex) {
    mutex = std::make_shared<FairLock>();
    slot = mutex;
  }
  return mutex;
}

}  // namespace

bool FairLock::Acquire(std::optional<Deadline> deadline) {
  std::unique_lock lock(mutex_);
  if (!held_ && waiting_.empty()) {
    held_ = true;
    return true;
  }
  const std::uint64_t ticket = nextTicket_++;
  waiting_.push_back(ticket);
  const auto myTurn = [&] { return !held_ && waiting_.front() == ticket; };
  if (deadline) {
    if (!changed_.wait_until(lock, *deadline, myTurn)) {
      waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
      changed_.notify_all();  // the next in line may be free to go now
      return false;
    }
  } else {
    changed_.wait(lock, myTurn);
  }
  waiting_.pop_front();
  held_ = true;
  return true;
}

void FairLock::Release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

std::string NamedMutexLockPath(std::string_view name) {
  return LockFolder() + "/linkwright-mutex-" + HashHex(name) + ".lock";
}

WinError FlockNamedMutex::Open(std::string_view name, std::unique_ptr<NamedMutex>* mutex) {
  mutex->reset();
  const std::string path = NamedMutexLockPath(name);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Another user's lock file in a shared folder: flock needs no write access, and sticky
  // folders may refuse O_CREAT on someone else's file.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const WinError error = WinErrorFromErrno(errno, FileCall::Mutex, path);
    SetThreadLastError(error);
    return error;
  }
  *mutex = std::make_unique<FlockNamedMutex>(fd, InProcessMutex(path));
  return kErrorSuccess;
}

FlockNamedMutex::~FlockNamedMutex() {
  // Closing the only descriptor of this open drops the lock, as a dying owner abandons a mutex.
  ::close(fd_);
  if (depth_ > 0) inProcess_->Release();
}

WinError FlockNamedMutex::Wait(std::uint32_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  const auto me = std::this_thread::get_id();
  {
    std::lock_guard lock(state_);
    if (depth_ > 0 && owner_ == me) {
      ++depth_;
      return kErrorSuccess;
    }
  }
  if (!inProcess_->Acquire(milliseconds == kInfiniteWait ? std::nullopt
                                                         : std::optional(deadline))) {
    return kErrorWaitTimeout;
  }
  // Alone in this process now; other processes are polled for the time left.
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const WinError error = WinErrorFromErrno(errno, FileCall::Mutex, "");
      inProcess_->Release();
      SetThreadLastError(error);
      return error;
    }
    const auto now = Clock::now();
    if (milliseconds != kInfiniteWait && now >= deadline) {
      inProcess_->Release();
      return kErrorWaitTimeout;
    }
    // Short sleeps growing to 10 ms: a free lock is noticed quickly without spinning.
    auto sleep = pause;
    if (milliseconds != kInfiniteWait)
      sleep = std::min(sleep, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    std::this_thread::sleep_for(sleep);
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
  }
  std::lock_guard lock(state_);
  owner_ = me;
  depth_ = 1;
  return kErrorSuccess;
}

WinError FlockNamedMutex::Release() {
  std::lock_guard lock(state_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) {
    SetThreadLastError(kErrorNotOwner);
    return kErrorNotOwner;
  }
  if (--depth_ == 0) {
    ::flock(fd_, LOCK_UN);
    owner_ = {};
    inProcess_->Release();
  }
  return kErrorSuccess;
}

}  // namespace lw::platform::posix
