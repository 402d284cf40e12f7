#include "discovery/loaders/LocalClock.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "tables/DateTime.h"

namespace lw::discovery {

double LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // std::localtime shares one buffer: one caller at a time.
  static std::mutex mutex;
  std::tm local{};
  {
    std::lock_guard lock(mutex);
    local = *std::localtime(&seconds);
  }
  const auto subsecond = now - std::chrono::system_clock::from_time_t(seconds);
  tables::DateTimeParts parts{
      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
      // A leap second counts as the last second of its minute.
      local.tm_sec > 59 ? 59 : local.tm_sec,
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(subsecond).count() %
                       1000)};
  return tables::EncodeDateTime(parts);
}

}  // namespace lw::discovery
