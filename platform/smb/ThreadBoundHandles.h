#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/api/WinError.h"
#include "platform/smb/rpc/Ndr.h"

namespace lw::platform::smb {

/// The handles a facility gives out for context handles of a machine's interface. A context
/// handle is valid only on the channel (and so the thread) that opened it, so a handle used from
/// another thread is ERROR_INVALID_HANDLE, as one that was never given out or is closed.
class ThreadBoundHandles {
 public:
  struct Entry {
    std::string machine;
    rpc::ContextHandle handle;
  };

  std::uint64_t Add(const std::string& machine, const rpc::ContextHandle& handle) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_++;
    entries_[id] = {{machine, handle}, std::this_thread::get_id()};
    return id;
  }

  WinError Find(std::uint64_t id, Entry* entry) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.thread != std::this_thread::get_id()) {
      return kErrorInvalidHandle;
    }
    *entry = found->second.entry;
    return kErrorSuccess;
  }

  void Remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
  }

 private:
  struct Owned {
    Entry entry;
    std::thread::id thread;
  };
  std::mutex mutex_;
  std::map<std::uint64_t, Owned> entries_;
  std::uint64_t next_ = 1;  // 0 is no handle; backends' handles stay below 0x80000000
};

}  // namespace lw::platform::smb
