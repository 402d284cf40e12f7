/*
 * Keeps round-trip counts per call name, with every access guarded by one mutex; Snapshot returns
 * a copy and Reset empties it.
 */
#include "platform/lab/LabCalls.h"

namespace lw::platform::lab {

void CallLedger::Add(std::string_view call) {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(call);
  // The transparent comparator lets a string_view search the map; a key string is made only for a
  // new name.
  if (it == counts_.end()) it = counts_.emplace(std::string(call), 0).first;
  ++it->second;
}

std::map<std::string, std::uint64_t> CallLedger::Snapshot() const {
  std::lock_guard lock(mutex_);
  return {counts_.begin(), counts_.end()};
}

void CallLedger::Reset() {
  std::lock_guard lock(mutex_);
  counts_.clear();
}

}  // namespace lw::platform::lab
