#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace lw::platform::win32 {

/// The opaque numbers the platform interfaces hand out for native handles: small, never reused
/// while open, and safe to use from many threads.
template <typename Native>
class HandleTable {
 public:
  std::uint64_t Add(Native native) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_++;
    open_.emplace(id, native);
    return id;
  }
  std::optional<Native> Find(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(id);
    if (found == open_.end()) return std::nullopt;
    return found->second;
  }
  std::optional<Native> Remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(id);
    if (found == open_.end()) return std::nullopt;
    Native native = found->second;
    open_.erase(found);
    return native;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Native> open_;
  std::uint64_t next_ = 1;
};

}  // namespace lw::platform::win32
