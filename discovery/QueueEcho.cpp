#include "discovery/QueueEcho.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exception>
#include <utility>

#include "adminlib/ErrorCodes.h"
#include "adminlib/LastError.h"
#include "adminlib/ProgramLog.h"
#include "discovery/InetAddress.h"
#include "discovery/Ping.h"

namespace lw::discovery {
namespace {

inline constexpr std::size_t kEchoDataSize = 32;  // as PingHost sends
inline constexpr std::uint8_t kEchoDataByte = 'X';
// Machines echoed beyond what the run's pace says it reaches in time, for its first workers and
// for a pace that quickens.
inline constexpr std::size_t kMinAhead = 64;
// How many time-outs of the queue, at the run's pace, the next rounds keep fresh: a result
// lives one time-out, and the next round's results come one time-out later.
inline constexpr double kTimeoutsAhead = 3.0;
// What a settled echo may take beyond its time-out to reach the worker.
inline constexpr auto kSettleSlack = std::chrono::milliseconds(500);
// A round starts well before the last one's answers age (a busy host may wake the thread late),
// so answers do not lapse between.
inline constexpr double kRoundPeriod = 0.75;

std::string HostKey(std::string_view host) {
  if (host.size() >= 2 && host[0] == '\\' && host[1] == '\\') host.remove_prefix(2);
  std::string key(host);
  for (char& c : key)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::array<std::uint8_t, kEchoDataSize> EchoData() {
  std::array<std::uint8_t, kEchoDataSize> data;
  data.fill(kEchoDataByte);
  return data;
}

// The address of `host`, or the lookup's error.
std::optional<std::uint32_t> AddressOf(platform::Platform& platform, const std::string& host,
                                       platform::WinError* error) {
  if (auto address = ParseInetAddress(host)) return address;
  std::string resolved;
  if (!ResolveHostAddress(platform, host, &resolved)) {
    *error = platform::GetThreadLastError();
    return std::nullopt;
  }
  auto address = ParseInetAddress(resolved);
  if (!address) *error = platform::kErrorHostUnreachable;
  return address;
}

}  // namespace

QueueEcho::QueueEcho(platform::Platform& platform, std::vector<std::string> hosts,
                     std::uint32_t timeoutMs)
    : platform_(platform), timeoutMs_(timeoutMs), timeout_(std::chrono::milliseconds(timeoutMs)) {
  entries_.resize(hosts.size());
  for (std::size_t i = hosts.size(); i-- > 0;) {
    byHost_[HostKey(hosts[i])].push_back(i);
    entries_[i].host = std::move(hosts[i]);
    entries_[i].inFlight = true;  // the first round is for every one of them
  }
  thread_ = std::thread([this] { Run(); });
}

QueueEcho::~QueueEcho() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void QueueEcho::Stop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

bool QueueEcho::Stopped() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

bool QueueEcho::Fresh(const Entry& entry, Clock::time_point now) const {
  return entry.result && now - entry.determinedAt <= timeout_;
}

std::optional<EchoResult> QueueEcho::Take(std::string_view host) {
  std::unique_lock lock(mutex_);
  const auto found = byHost_.find(HostKey(host));
  if (found == byHost_.end() || found->second.empty()) return std::nullopt;
  Entry& entry = entries_[found->second.back()];
  found->second.pop_back();
  entry.taken = true;
  ++taken_;
  const Clock::time_point now = Clock::now();
  if (Fresh(entry, now)) return entry.result;
  // An echo on its way is settled within the time-out, sooner than one of the caller's own
  // would be. One still waiting for its name to resolve is given as long.
  changed_.wait_until(lock, now + timeout_ + kSettleSlack,
                      [&] { return !entry.inFlight || stop_; });
  if (!entry.inFlight && Fresh(entry, Clock::now())) return entry.result;
  return std::nullopt;
}

void QueueEcho::Run() {
  // A platform without bulk echo is asked nothing more, not even the names.
  const bool bulk = platform_.icmp && platform_.icmp->SendEchoes({}, {}, timeoutMs_, {}, {}) !=
                                          platform::kErrorNotSupported;
  for (bool first = true; bulk; first = false) {
    const Clock::time_point roundStart = Clock::now();
    const std::vector<std::size_t> round = Resolve(NextRound(first));
    if (!round.empty() && !Echo(round)) break;  // no bulk echo here: the workers ping
    std::unique_lock lock(mutex_);
    if (taken_ == entries_.size()) break;
    const auto next =
        roundStart + std::chrono::duration_cast<Clock::duration>(timeout_ * kRoundPeriod);
    if (changed_.wait_until(lock, next, [this] { return stop_; })) break;
  }
  // Nobody waits for an echo that will not come.
  std::lock_guard lock(mutex_);
  for (Entry& entry : entries_)
    entry.inFlight = false;
  changed_.notify_all();
}

std::vector<std::size_t> QueueEcho::NextRound(bool first) {
  std::lock_guard lock(mutex_);
  std::vector<std::size_t> round;
  if (stop_) return round;
  while (firstUntaken_ < entries_.size() && entries_[firstUntaken_].taken)
    ++firstUntaken_;
  std::size_t ahead = entries_.size();
  if (!first) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    const double pace = seconds > 0 ? static_cast<double>(taken_) / seconds : 0.0;
    const double timeoutSeconds = std::chrono::duration<double>(timeout_).count();
    ahead = kMinAhead + static_cast<std::size_t>(std::ceil(pace * kTimeoutsAhead * timeoutSeconds));
  }
  // The first round is for all, also those a worker already waits for.
  for (std::size_t i = first ? 0 : firstUntaken_; i < entries_.size() && round.size() < ahead; ++i)
    if (first || !entries_[i].taken) round.push_back(i);
  return round;
}

std::vector<std::size_t> QueueEcho::Resolve(const std::vector<std::size_t>& round) {
  std::vector<std::pair<std::size_t, std::string>> lookups;
  {
    std::lock_guard lock(mutex_);
    for (const std::size_t i : round)
      if (!entries_[i].address) lookups.emplace_back(i, entries_[i].host);
  }
  std::vector<std::pair<std::size_t, EchoResult>> failures;
  std::vector<std::pair<std::size_t, std::uint32_t>> found;
  for (const auto& [i, host] : lookups) {
    if (Stopped()) break;
    platform::WinError error = 0;
    if (auto address = AddressOf(platform_, host, &error))
      found.emplace_back(i, *address);
    else
      failures.emplace_back(i, EchoResult{EchoResult::Kind::Unresolved, 0, error});
  }
  std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  for (const auto& [i, address] : found)
    entries_[i].address = address;
  for (const auto& [i, result] : failures) {
    entries_[i].result = result;
    entries_[i].determinedAt = now;
    entries_[i].inFlight = false;
  }
  changed_.notify_all();
  std::vector<std::size_t> echoed;
  for (const std::size_t i : round) {
    Entry& entry = entries_[i];
    // A taken entry is still echoed while its worker waits for it.
    if (!entry.address || (entry.taken && !entry.inFlight)) continue;
    entry.inFlight = true;
    echoed.push_back(i);
  }
  return echoed;
}

bool QueueEcho::Echo(const std::vector<std::size_t>& round) {
  std::vector<std::uint32_t> addresses;
  {
    std::lock_guard lock(mutex_);
    for (const std::size_t i : round)
      addresses.push_back(*entries_[i].address);
  }
  const auto data = EchoData();
  const platform::EchoAnswered answered = [&](std::size_t at, const platform::EchoReply& reply) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[round[at]];
    // An ICMP error about the request is a reply too, but the machine itself did not answer;
    // a request that timed out comes with the status alone.
    entry.result = reply.status == platform::kIpSuccess
                       ? EchoResult{EchoResult::Kind::Answered, reply.status, 0}
                       : EchoResult{EchoResult::Kind::NoAnswer, reply.status, 0};
    entry.determinedAt = Clock::now();
    entry.inFlight = false;
    changed_.notify_all();
  };
  const auto stopped = [this] { return Stopped(); };
  platform::WinError error = platform::kErrorNotSupported;
  if (platform_.icmp) {
    try {
      error = platform_.icmp->SendEchoes(addresses, data, timeoutMs_, answered, stopped);
    } catch (const std::exception&) {
      error = platform::kErrorGenFailure;
    }
  }
  // Stopped, or never sent: those left have no result.
  std::lock_guard lock(mutex_);
  for (const std::size_t i : round)
    entries_[i].inFlight = false;
  changed_.notify_all();
  return error == platform::kErrorSuccess;
}

bool PingQueuedHost(platform::Platform& platform, QueueEcho* echo, std::string_view host,
                    std::uint32_t timeoutMs, std::string_view address) {
  std::optional<EchoResult> result;
  if (echo && echo->TimeoutMs() == timeoutMs) result = echo->Take(host);
  if (!result) return PingHost(platform, address.empty() ? host : address, timeoutMs);
  // What PingHost leaves behind for the same answer.
  switch (result->kind) {
    case EchoResult::Kind::Answered:
      try {
        adminlib::LogTrace("IcmpSendEcho returned OK");
      } catch (const std::exception&) {
        // A log that cannot be written does not make the machine unreachable.
      }
      return true;
    case EchoResult::Kind::NoAnswer:
      adminlib::SetLastErrorText(IcmpStatusText(result->status), false, adminlib::kVktErrorOwnText);
      return false;
    case EchoResult::Kind::Unresolved:
      if (result->lookupError == platform::kErrorHostUnreachable) {
        adminlib::SetLastErrorCode(result->lookupError);
      } else {
        platform::SetThreadLastError(result->lookupError);
        adminlib::SetLastOSError();
      }
      return false;
  }
  return false;
}

void EchoEach(platform::Platform& platform, const std::vector<std::string>& hosts,
              std::uint32_t timeoutMs, const std::function<void(std::size_t)>& answered,
              const std::function<bool()>& stop) {
  std::vector<std::uint32_t> addresses;
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (stop && stop()) return;
    platform::WinError error = 0;
    if (auto address = AddressOf(platform, hosts[i], &error)) {
      addresses.push_back(*address);
      places.push_back(i);
    }
  }
  const auto data = EchoData();
  const platform::EchoAnswered replied = [&](std::size_t at, const platform::EchoReply& reply) {
    if (reply.status == platform::kIpSuccess) answered(places[at]);
  };
  platform::WinError error = platform::kErrorNotSupported;
  if (platform.icmp) {
    try {
      error = addresses.empty()
                  ? platform::kErrorSuccess
                  : platform.icmp->SendEchoes(addresses, data, timeoutMs, replied, stop);
    } catch (const std::exception&) {
      error = platform::kErrorGenFailure;
    }
  }
  if (error == platform::kErrorSuccess) return;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (stop && stop()) return;
    if (PingHost(platform, hosts[i], timeoutMs)) answered(i);
  }
}

}  // namespace lw::discovery
