#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lw::discovery {

/// Collects the IDs of records a loader placed, changed or deleted and hands them to the owner in
/// batches (the owner then calls UpdateTree), so a scan of thousands of machines posts a few
/// dozen messages, not one per machine. A batch goes when it holds `maxIds` IDs, when `maxDelay`
/// has passed since the last one went, and at Flush. Used by one thread.
class ChangeBatch {
 public:
  using Post = std::function<void(std::vector<std::int32_t> ids)>;

  explicit ChangeBatch(Post post, std::size_t maxIds = 256,
                       std::chrono::milliseconds maxDelay = std::chrono::milliseconds(100));
  ChangeBatch(const ChangeBatch&) = delete;
  ChangeBatch& operator=(const ChangeBatch&) = delete;

  void Add(std::int32_t id);
  /// Posts what is pending, if anything.
  void Flush();
  std::size_t BatchesPosted() const { return posted_; }

 private:
  Post post_;
  std::size_t maxIds_;
  std::chrono::milliseconds maxDelay_;
  std::chrono::steady_clock::time_point last_;
  std::vector<std::int32_t> pending_;
  std::size_t posted_ = 0;
};

}  // namespace lw::discovery
