/*
 * Runs the pings of the disconnected-machines list. PingRun is a tick-driven state machine: Start
 * arms it, and each Tick then waits while a round is outstanding, hands out the next round with
 * its percentage, or ends the run. The owner calls RoundDone when a round is over. PingRound
 * carries out one round: it resolves names not yet resolved and sends one bulk echo to every
 * resolved address through the platform's ICMP service. It falls back to EchoAddress for each
 * address when no bulk echo can be sent. EchoLine turns each answer into a line.
 */
#include "discovery/tools/PingRun.h"

#include <exception>
#include <vector>

#include "discovery/InetAddress.h"
#include "discovery/Ping.h"

namespace lw::discovery {
namespace {

// The status given to IcmpStatusText when the address does not parse or the platform has no ICMP
// service.
constexpr std::uint32_t kIpBadDestination = 11018;

/// The echo a reply tells of; an ICMP error about the request is a failure with its status.
PingEcho EchoOf(const platform::EchoReply& reply, std::string_view askedAddress) {
  PingEcho echo;
  echo.address = askedAddress;
  // A failed echo keeps the asked address for its line; only a successful reply replaces it with
  // the address the reply came from.
  if (reply.status != platform::kIpSuccess) {
    echo.failed = true;
    echo.errorText = IcmpStatusText(reply.status);
    return echo;
  }
  echo.dataSize = reply.dataSize;
  echo.roundTripMs = reply.roundTripMs;
  echo.address = FormatInetAddress(reply.address);
  return echo;
}

}  // namespace

void PingRun::Start(std::vector<std::int32_t> ids) {
  ids_ = std::move(ids);
  round_ = 0;
  outstanding_ = false;
  active_ = true;
}

PingRun::Step PingRun::Tick() {
  if (!active_) return {Step::Ended};
  // A round that is still outstanding holds the run here: it advances only after RoundDone.
  if (outstanding_) return {Step::Wait};
  if (ids_.empty() || round_ >= kRounds) {
    Stop();
    return {Step::Ended};
  }
  outstanding_ = true;
  // round_ is read before it is incremented. With kRounds = 4, successive free ticks give rounds
  // 0, 1, 2 and 3 at 0, 25, 50 and 75 percent, and the fifth free tick ends the run.
  const int round = round_++;
  return {Step::Round, round, round * 100 / kRounds};
}

void PingRun::Stop() {
  active_ = false;
  outstanding_ = false;
}

std::string EchoLine(const PingEcho& echo) {
  if (echo.failed) return "Cannot ping host (" + echo.address + ") : " + echo.errorText;
  return "Received " + std::to_string(echo.dataSize) + " bytes from " + echo.address + " in " +
         std::to_string(echo.roundTripMs) + " msecs";
}

std::string AppendResultLine(std::string_view text, std::string_view line) {
  std::string joined(text);
  // An empty text gets no leading line break.
  if (!joined.empty()) joined += "\r\n";
  joined += line;
  return joined;
}

std::string PreviewLine(std::string_view text) {
  std::string preview;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair counts as one break: its CR is skipped and its LF gives the ", ". A lone CR or
    // LF gives one each, so "a\r\nb\rc" becomes "a, b, c".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r')
      preview += ", ";
    else
      preview += text[i];
  }
  return preview;
}

std::string LookUpHost(platform::Platform& platform, std::string_view machine) {
  std::string address;
  // A failed lookup answers the empty string.
  if (!ResolveHostAddress(platform, machine, &address)) return {};
  return address;
}

PingEcho EchoAddress(platform::Platform& platform, std::string_view address) {
  PingEcho echo;
  echo.address = address;
  echo.failed = true;
  const std::optional<std::uint32_t> target = ParseInetAddress(address);
  if (!target || !platform.icmp) {
    echo.errorText = IcmpStatusText(kIpBadDestination);
    return echo;
  }
  platform::IcmpHandle handle = platform::kNoIcmpHandle;
  if (platform.icmp->Open(&handle) != platform::kErrorSuccess) {
    echo.errorText = IcmpStatusText(platform::kIpGeneralFailure);
    return echo;
  }
  const std::vector<std::uint8_t> data(kRunEchoBytes, 'X');
  platform::EchoReply reply;
  const std::uint32_t replies =
      platform.icmp->SendEcho(handle, *target, data, kRunEchoTimeoutMs, &reply);
  // The thread's last error is read before Close, so Close cannot replace it.
  const std::uint32_t lastError = platform::GetThreadLastError();
  platform.icmp->Close(handle);
  // Anything but exactly one reply is a failure, described by that last error.
  if (replies != 1) {
    echo.errorText = IcmpStatusText(lastError);
    return echo;
  }
  return EchoOf(reply, address);
}

void PingRound(platform::Platform& platform, std::vector<PingTarget>& targets,
               const std::function<void(std::size_t, std::string)>& line,
               const std::function<bool()>& stop) {
  std::vector<std::uint32_t> addresses;
  std::vector<std::size_t> echoed;  // the target of each address
  // Results persist in the targets across rounds, so a name is looked up only once. A failed
  // lookup sets unknown, which gives its line once and leaves the target out of later rounds.
  for (std::size_t i = 0; i < targets.size() && !stop(); ++i) {
    PingTarget& target = targets[i];
    if (!target.address && !target.unknown) {
      target.address = ParseInetAddress(LookUpHost(platform, target.machine));
      target.unknown = !target.address;
      if (target.unknown) line(i, std::string(kUnknownHostLine));
    }
    if (target.address) {
      addresses.push_back(*target.address);
      echoed.push_back(i);
    }
  }
  // A stopped round, or one with no resolved address, sends nothing.
  if (stop() || addresses.empty()) return;
  const std::vector<std::uint8_t> data(kRunEchoBytes, 'X');
  // The bulk call reports by position in addresses, and echoed maps that position back to the
  // target index.
  const auto answered = [&](std::size_t at, const platform::EchoReply& reply) {
    line(echoed[at], EchoLine(EchoOf(reply, FormatInetAddress(addresses[at]))));
  };
  // The starting error is kErrorNotSupported, so a platform without ICMP goes to the per-address
  // fallback. An exception from SendEchoes also counts as a failure.
  platform::WinError error = platform::kErrorNotSupported;
  if (platform.icmp) {
    try {
      error = platform.icmp->SendEchoes(addresses, data, kRunEchoTimeoutMs, answered, stop);
    } catch (const std::exception&) {
      error = platform::kErrorGenFailure;
    }
  }
  if (error == platform::kErrorSuccess) return;
  // No bulk echo here (or it could not be sent): the round asks each machine in turn.
  for (std::size_t at = 0; at < addresses.size() && !stop(); ++at)
    line(echoed[at], EchoLine(EchoAddress(platform, FormatInetAddress(addresses[at]))));
}

}  // namespace lw::discovery
