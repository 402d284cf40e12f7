#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/api/WinError.h"

namespace lw::platform {

/// IP_STATUS values of an echo: the status of a reply, or the thread's last error after an echo
/// that brought no reply.
inline constexpr std::uint32_t kIpSuccess = 0;
inline constexpr std::uint32_t kIpBufTooSmall = 11001;
inline constexpr std::uint32_t kIpDestNetUnreachable = 11002;
inline constexpr std::uint32_t kIpDestHostUnreachable = 11003;
inline constexpr std::uint32_t kIpDestProtUnreachable = 11004;
inline constexpr std::uint32_t kIpDestPortUnreachable = 11005;
inline constexpr std::uint32_t kIpNoResources = 11006;
inline constexpr std::uint32_t kIpPacketTooBig = 11009;
inline constexpr std::uint32_t kIpReqTimedOut = 11010;
inline constexpr std::uint32_t kIpBadRoute = 11012;
inline constexpr std::uint32_t kIpTtlExpiredTransit = 11013;
inline constexpr std::uint32_t kIpTtlExpiredReassem = 11014;
inline constexpr std::uint32_t kIpParamProblem = 11015;
inline constexpr std::uint32_t kIpSourceQuench = 11016;
inline constexpr std::uint32_t kIpGeneralFailure = 11050;

/// Windows Sockets codes of the name lookups (WSAGetLastError after gethostbyname).
inline constexpr WinError kWsaHostNotFound = 11001;
inline constexpr WinError kWsaTryAgain = 11002;
inline constexpr WinError kWsaNoRecovery = 11003;
inline constexpr WinError kWsaNoData = 11004;

/// One ICMP_ECHO_REPLY.
struct EchoReply {
  std::uint32_t address = 0;  // the replying host, IPv4 a.b.c.d as (a << 24) | ...
  std::uint32_t status = kIpReqTimedOut;
  std::uint32_t roundTripMs = 0;
  std::uint16_t dataSize = 0;  // bytes of echoed data
  std::uint8_t ttl = 0;
};

/// Told of one settled request of a bulk echo, on the thread that sent the echoes: the place of
/// its address in the batch, and the reply (or a status alone when nothing answered in time).
using EchoAnswered = std::function<void(std::size_t index, const EchoReply& reply)>;

using IcmpHandle = std::uint64_t;
inline constexpr IcmpHandle kNoIcmpHandle = 0;

/// ICMP echo (IcmpCreateFile, IcmpSendEcho, IcmpCloseHandle). Every handle may be used by one
/// thread at a time; any number of handles work at once.
class Icmp {
 public:
  virtual ~Icmp() = default;
  /// IcmpCreateFile: kErrorSuccess with a handle, or the Windows code (also set as the thread's
  /// last error) when ICMP cannot be used at all, 5 when the process may not send ICMP.
  virtual WinError Open(IcmpHandle* handle) = 0;
  /// IcmpSendEcho: one echo request to `address` carrying `data`, with no IP options and the
  /// system's TTL, waiting up to `timeoutMs`. Answers the number of replies stored in `reply`:
  /// 1 for the echo reply and also for an ICMP error message about this request (its status
  /// tells which, for example kIpDestHostUnreachable); 0 when nothing answered, the thread's last
  /// error then being the IP_STATUS (kIpReqTimedOut after the time-out) or a Windows code.
  virtual std::uint32_t SendEcho(IcmpHandle handle, std::uint32_t address,
                                 std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                                 EchoReply* reply) = 0;
  /// IcmpCloseHandle.
  virtual WinError Close(IcmpHandle handle) = 0;

  /// Many echoes at once (Windows: IcmpSendEcho2 with a completion per request; POSIX: one ICMP
  /// socket): one echo request carrying `data` to each of `addresses` (repeats allowed), all sent
  /// before any is waited for, each answer matched to its request by the replying address, the
  /// identifier and the sequence. Each request waits up to `timeoutMs` from its own sending.
  /// `answered` is called exactly once for each request as soon as it is settled: with its reply
  /// (an echo reply, or an ICMP error message about it, as SendEcho counts replies), or with the
  /// status kIpReqTimedOut (or the failed send's) when none came in time. Returns when every
  /// request is settled, or soon after `stop` answers true (it is asked every few milliseconds;
  /// requests not settled by then are not reported). 0, or the Windows code when the echoes
  /// could not be sent at all; a backend without bulk echo answers kErrorNotSupported and its
  /// callers echo one by one.
  virtual WinError SendEchoes(std::span<const std::uint32_t> /*addresses*/,
                              std::span<const std::uint8_t> /*data*/, std::uint32_t /*timeoutMs*/,
                              const EchoAnswered& /*answered*/,
                              const std::function<bool()>& /*stop*/) {
    return kErrorNotSupported;
  }
};

/// The Windows Sockets library: its start-up and clean-up, and the name and address lookups
/// (gethostbyname, gethostbyaddr). Lookup failures answer Windows Sockets codes (11001 for an
/// unknown host) and set them as the thread's last error as well.
class Resolver {
 public:
  virtual ~Resolver() = default;
  /// WSAStartup with the version wanted (major in the low byte: 0x0101 for 1.1): 0 or the code.
  virtual WinError Startup(std::uint16_t version) = 0;
  /// WSACleanup: 0, or the code when the library was not started or cannot be released.
  virtual WinError Cleanup() = 0;
  /// The first IPv4 address of `name` (a host name or a dotted address).
  virtual WinError NameToAddress(const std::string& name, std::uint32_t* address) = 0;
  virtual WinError AddressToName(std::uint32_t address, std::string* name) = 0;
};

}  // namespace lw::platform
