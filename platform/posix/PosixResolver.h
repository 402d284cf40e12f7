#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/api/Icmp.h"

namespace lw::platform::posix {

/// Name and address lookups of a POSIX host (getaddrinfo for IPv4, getnameinfo), answered with
/// Windows Sockets codes. The host needs no start-up; starts and clean-ups are only counted, so
/// a clean-up without a start fails as it does on Windows.
class PosixResolver final : public Resolver {
 public:
  WinError Startup(std::uint16_t version) override;
  WinError Cleanup() override;
  WinError NameToAddress(const std::string& name, std::uint32_t* address) override;
  WinError AddressToName(std::uint32_t address, std::string* name) override;

 private:
  std::atomic<int> starts_{0};
};

/// The Windows Sockets code of a getaddrinfo or getnameinfo result (EAI_*).
WinError WinsockErrorFromLookup(int result);

}  // namespace lw::platform::posix
