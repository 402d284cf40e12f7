#include "discovery/tools/PingRun.h"

#include <vector>

#include "discovery/InetAddress.h"
#include "discovery/Ping.h"

namespace lw::discovery {
namespace {

constexpr std::uint32_t kIpBadDestination = 11018;

}  // namespace

void PingRun::Start(std::vector<std::int32_t> ids) {
  ids_ = std::move(ids);
  index_ = 0;
  attempts_ = 0;
  outstanding_ = false;
  active_ = true;
}

PingRun::Step PingRun::Tick() {
  if (!active_) return {Step::Ended};
  if (outstanding_) return {Step::Wait};
  const auto percentDone = [this] {
    return ids_.empty() ? 0 : static_cast<int>(index_ * 100 / ids_.size());
  };
  if (index_ >= ids_.size()) {
    Stop();
    return {Step::Ended};
  }
  if (++attempts_ == kAttempts) {
    attempts_ = 0;
    if (++index_ >= ids_.size()) {
      Stop();
      return {Step::Ended};
    }
  }
  outstanding_ = true;
  return {Step::Ping, ids_[index_], percentDone()};
}

std::string PingRun::LookupFailed() {
  // The machine is left at the next tick; no echo will clear the request, so it ends here.
  attempts_ = kAttempts - 1;
  outstanding_ = false;
  return "Unknown Host ";
}

std::string PingRun::EchoDone(const Echo& echo) {
  outstanding_ = false;
  if (echo.failed) return "Cannot ping host (" + echo.address + ") : " + echo.errorText;
  return "Received " + std::to_string(echo.dataSize) + " bytes from " + echo.address + " in " +
         std::to_string(echo.roundTripMs) + " msecs";
}

void PingRun::Stop() {
  active_ = false;
  outstanding_ = false;
}

std::string AppendResultLine(std::string_view text, std::string_view line) {
  std::string joined(text);
  if (!joined.empty()) joined += "\r\n";
  joined += line;
  return joined;
}

std::string PreviewLine(std::string_view text) {
  std::string preview;
  for (std::size_t i = 0; i < text.size(); ++i) {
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
  if (!ResolveHostAddress(platform, machine, &address)) return {};
  return address;
}

PingRun::Echo EchoAddress(platform::Platform& platform, std::string_view address) {
  PingRun::Echo echo;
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
  const std::uint32_t lastError = platform::GetThreadLastError();
  platform.icmp->Close(handle);
  if (replies != 1) {
    echo.errorText = IcmpStatusText(lastError);
  } else if (reply.status != platform::kIpSuccess) {
    echo.errorText = IcmpStatusText(reply.status);
  } else {
    echo.failed = false;
    echo.dataSize = reply.dataSize;
    echo.roundTripMs = reply.roundTripMs;
    echo.address = FormatInetAddress(reply.address);
  }
  return echo;
}

}  // namespace lw::discovery
