#include "discovery/Ping.h"

#include <array>
#include <exception>
#include <optional>
#include <utility>

#include "adminlib/ErrorCodes.h"
#include "adminlib/LastError.h"
#include "adminlib/ProgramLog.h"
#include "adminlib/TextFormat.h"
#include "discovery/InetAddress.h"

namespace lw::discovery {
namespace {

inline constexpr std::size_t kEchoDataSize = 32;
inline constexpr std::uint8_t kEchoDataByte = 'X';

constexpr std::pair<std::uint32_t, const char*> kStatusTexts[] = {
    {0, "No error"},
    {11001, "Buffer too small"},
    {11002, "Destination network unreachable"},
    {11003, "Destination host unreachable"},
    {11004, "Destination protocol unreachable"},
    {11005, "Destination port unreachable"},
    {11006, "No resources"},
    {11007, "Bad option"},
    {11008, "Hardware error"},
    {11009, "Packet too big"},
    {11010, "Request timed out"},
    {11011, "Bad request"},
    {11012, "Bad route"},
    {11013, "TTL expired in transit"},
    {11014, "TTL expired in reassembly"},
    {11015, "Parameter problem"},
    {11016, "Source quench"},
    {11017, "Option too big"},
    {11018, "Bad Destination"},
    {11019, "Address deleted"},
    {11020, "Spec MTU change"},
    {11021, "MTU change"},
    {11050, "General failure"},
    {11255, "Pending"},
};

std::string_view StripLeadingBackslashes(std::string_view name) {
  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') name.remove_prefix(2);
  return name;
}

// Closes the handle on every way out of the echo.
class IcmpHandleGuard {
 public:
  IcmpHandleGuard(platform::Icmp& icmp, platform::IcmpHandle handle)
      : icmp_(icmp), handle_(handle) {}
  ~IcmpHandleGuard() { icmp_.Close(handle_); }
  IcmpHandleGuard(const IcmpHandleGuard&) = delete;
  IcmpHandleGuard& operator=(const IcmpHandleGuard&) = delete;

 private:
  platform::Icmp& icmp_;
  platform::IcmpHandle handle_;
};

// The address to send to; nullopt after recording why there is none.
std::optional<std::uint32_t> TargetAddress(platform::Platform& platform, std::string_view host) {
  if (auto address = ParseInetAddress(host)) return address;
  std::string resolved;
  if (!ResolveHostAddress(platform, host, &resolved)) {
    adminlib::SetLastOSError();
    return std::nullopt;
  }
  auto address = ParseInetAddress(resolved);
  if (!address) adminlib::SetLastErrorCode(platform::kErrorHostUnreachable);
  return address;
}

// One echo; true when it was answered. Otherwise `failure` holds the status text.
bool Echo(platform::Icmp& icmp, platform::IcmpHandle handle, std::uint32_t address,
          std::uint32_t timeoutMs, std::string* failure) {
  std::array<std::uint8_t, kEchoDataSize> data;
  data.fill(kEchoDataByte);
  platform::EchoReply reply;
  const std::uint32_t replies = icmp.SendEcho(handle, address, data, timeoutMs, &reply);
  if (replies != 1) {
    *failure = IcmpStatusText();
    return false;
  }
  // An ICMP error about the request (an unreachable message from a router) is a reply too,
  // but the machine itself did not answer.
  if (reply.status != platform::kIpSuccess) {
    *failure = IcmpStatusText(reply.status);
    return false;
  }
  try {
    adminlib::LogTrace("IcmpSendEcho returned OK");
  } catch (const std::exception&) {
    // A log that cannot be written does not make the machine unreachable.
  }
  return true;
}

}  // namespace

std::string IcmpStatusText(std::uint32_t status) {
  for (const auto& [code, text] : kStatusTexts) {
    if (code == status) return text;
  }
  return adminlib::FormatText("ICMP error #%d", {static_cast<std::int32_t>(status)});
}

std::string IcmpStatusText() {
  return IcmpStatusText(platform::GetThreadLastError());
}

bool ResolveHostAddress(platform::Platform& platform, std::string_view host, std::string* address) {
  if (!platform.resolver) {
    platform::SetThreadLastError(platform::kErrorNotSupported);
    return false;
  }
  std::uint32_t found = 0;
  if (platform.resolver->NameToAddress(std::string(StripLeadingBackslashes(host)), &found) !=
      platform::kErrorSuccess) {
    return false;
  }
  *address = FormatInetAddress(found);
  return true;
}

bool PingHost(platform::Platform& platform, std::string_view host, std::uint32_t timeoutMs) {
  try {
    const auto address = TargetAddress(platform, host);
    if (!address) return false;
    if (!platform.icmp) {
      adminlib::SetLastErrorCode(platform::kErrorNotSupported);
      return false;
    }
    platform::IcmpHandle handle = platform::kNoIcmpHandle;
    if (const platform::WinError error = platform.icmp->Open(&handle)) {
      adminlib::SetLastErrorCode(error);
      return false;
    }
    std::string failure;
    bool answered = false;
    {
      IcmpHandleGuard guard(*platform.icmp, handle);
      answered = Echo(*platform.icmp, handle, *address, timeoutMs, &failure);
    }
    if (!failure.empty()) adminlib::SetLastErrorText(failure, false, adminlib::kVktErrorOwnText);
    return answered;
  } catch (const std::exception& error) {
    // Callers only look at the answer; whatever went wrong stays readable in the record.
    adminlib::SetLastErrorText(error.what(), false, adminlib::kVktErrorOwnText);
    return false;
  }
}

}  // namespace lw::discovery
