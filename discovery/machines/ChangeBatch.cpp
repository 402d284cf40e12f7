/*
 * Buffers record IDs and posts them as one vector when the count or delay limit is reached, or on
 * Flush.
 */
#include "discovery/machines/ChangeBatch.h"

#include <utility>

namespace lw::discovery {

ChangeBatch::ChangeBatch(Post post, std::size_t maxIds, std::chrono::milliseconds maxDelay)
    : post_(std::move(post)),
      maxIds_(maxIds == 0 ? 1 : maxIds),
      maxDelay_(maxDelay),
      last_(std::chrono::steady_clock::now()) {}

void ChangeBatch::Add(std::int32_t id) {
  pending_.push_back(id);
  if (pending_.size() >= maxIds_ || std::chrono::steady_clock::now() - last_ >= maxDelay_) Flush();
}

void ChangeBatch::Flush() {
  // The delay runs from the last flush, even an empty one.
  last_ = std::chrono::steady_clock::now();
  if (pending_.empty()) return;
  ++posted_;
  post_(std::exchange(pending_, {}));
}

}  // namespace lw::discovery
