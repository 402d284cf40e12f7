#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Platform.h"

namespace lw::discovery {

// One echo for a whole list of machines instead of one per machine: a machine that is switched
// off then costs its time-out once for the list, not once per worker that meets it.

/// What an echo of the list found out about one machine.
struct EchoResult {
  enum class Kind {
    Answered,   // an echo reply came back within the time-out
    NoAnswer,   // none did: `status` is the IP_STATUS (11010, or the ICMP error's)
    Unresolved  // the name did not resolve: `lookupError` is the lookup's code
  };
  Kind kind = Kind::NoAnswer;
  std::uint32_t status = 0;
  platform::WinError lookupError = 0;
};

/// The echo of a run's queue, ahead of its workers. On a thread of its own it resolves every
/// machine and echoes them all at once; while the run goes on it echoes again, all at once, the
/// machines next in line whose results would be older than the time-out by the time a worker
/// reaches them. A worker takes its machine's result instead of sending its own echo.
class QueueEcho {
 public:
  QueueEcho(platform::Platform& platform, std::vector<std::string> hosts, std::uint32_t timeoutMs);
  /// Stops and waits for the thread.
  ~QueueEcho();
  QueueEcho(const QueueEcho&) = delete;
  QueueEcho& operator=(const QueueEcho&) = delete;

  /// The result for the first entry of `host` (a name as queued, two leading backslashes allowed)
  /// not taken yet. Waits while an echo to it is on its way (never longer than the time-out);
  /// nothing when the list has no entry left for the host or no result younger than the time-out:
  /// the caller then pings the machine itself.
  std::optional<EchoResult> Take(std::string_view host);
  /// Ends the echoing; Take answers at once from then on.
  void Stop();
  std::uint32_t TimeoutMs() const { return timeoutMs_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::string host;
    std::optional<std::uint32_t> address;
    bool taken = false;
    bool inFlight = false;
    std::optional<EchoResult> result;
    Clock::time_point determinedAt;
  };

  void Run();
  /// The entries the next round echoes: every one in the first round, later those of the next
  /// stretch of the queue that the run's pace will reach before fresh results would age.
  std::vector<std::size_t> NextRound(bool first);
  /// Resolves the round's entries that have no address yet (the lookups run unlocked); the
  /// entries left to echo.
  std::vector<std::size_t> Resolve(const std::vector<std::size_t>& round);
  /// One bulk echo of the entries; false when this platform cannot send one.
  bool Echo(const std::vector<std::size_t>& round);
  bool Fresh(const Entry& entry, Clock::time_point now) const;
  bool Stopped() const;

  platform::Platform& platform_;
  const std::uint32_t timeoutMs_;
  const Clock::duration timeout_;
  const Clock::time_point start_ = Clock::now();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> entries_;
  std::map<std::string, std::vector<std::size_t>>
      byHost_;  // upper-case host -> entries, last first
  std::size_t taken_ = 0;
  std::size_t firstUntaken_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

/// PingHost, answered from `echo` when it holds a result for the host younger than the time-out
/// (and was sent with the same time-out): the same answer, and the same last error left behind,
/// as PingHost's own echo. Otherwise PingHost, of `address` when the caller has already looked the
/// host up (no second lookup), else of the host.
bool PingQueuedHost(platform::Platform& platform, QueueEcho* echo, std::string_view host,
                    std::uint32_t timeoutMs, std::string_view address = {});

/// Echoes every host of `hosts` at once and calls `answered` with the place of each one whose
/// echo was answered within `timeoutMs`, as the answers come. Where the platform has no bulk
/// echo, pings them one by one in order. Ends early when `stop` answers true.
void EchoEach(platform::Platform& platform, const std::vector<std::string>& hosts,
              std::uint32_t timeoutMs, const std::function<void(std::size_t)>& answered,
              const std::function<bool()>& stop);

}  // namespace lw::discovery
