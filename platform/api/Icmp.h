#pragma once

#include <cstdint>
#include <string>

#include "platform/api/WinError.h"

namespace lw::platform {

/// IP_STATUS values of an echo reply.
inline constexpr std::uint32_t kIpSuccess = 0;
inline constexpr std::uint32_t kIpDestNetUnreachable = 11002;
inline constexpr std::uint32_t kIpDestHostUnreachable = 11003;
inline constexpr std::uint32_t kIpReqTimedOut = 11010;
inline constexpr std::uint32_t kIpGeneralFailure = 11050;

struct EchoReply {
  std::uint32_t address = 0;  // IPv4, network byte order as a host integer a.b.c.d = a<<24...
  std::uint32_t status = kIpReqTimedOut;
  std::uint32_t roundTripMs = 0;
  std::uint8_t ttl = 0;
};

/// One ICMP echo with a time-out (IcmpCreateFile + IcmpSendEcho + IcmpCloseHandle).
class Icmp {
 public:
  virtual ~Icmp() = default;
  /// kErrorSuccess with `reply` filled when a reply or a time-out was observed; a Windows code
  /// when the echo could not be sent at all (no rights to open an ICMP socket, for example).
  virtual WinError SendEcho(std::uint32_t address, std::uint32_t timeoutMs, EchoReply* reply) = 0;
};

/// Name and address lookups (gethostbyname, gethostbyaddr). Codes are Windows Sockets codes.
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual WinError NameToAddress(const std::string& name, std::uint32_t* address) = 0;
  virtual WinError AddressToName(std::uint32_t address, std::string* name) = 0;
};

}  // namespace lw::platform
