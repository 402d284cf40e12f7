#pragma once

#include "platform/api/Icmp.h"
#include "platform/win32/HandleTable.h"

namespace lw::platform::win32 {

/// ICMP echo through the system's ICMP library.
class Win32Icmp : public Icmp {
 public:
  WinError Open(IcmpHandle* handle) override;
  std::uint32_t SendEcho(IcmpHandle handle, std::uint32_t address,
                         std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                         EchoReply* reply) override;
  WinError Close(IcmpHandle handle) override;
  /// IcmpSendEcho2 on one ICMP handle, each request completing through an APC while this thread
  /// waits alertably. Requests already sent still complete (within the time-out) after a stop.
  WinError SendEchoes(std::span<const std::uint32_t> addresses, std::span<const std::uint8_t> data,
                      std::uint32_t timeoutMs, const EchoAnswered& answered,
                      const std::function<bool()>& stop) override;

 private:
  HandleTable<void*> handles_;
};

/// Windows Sockets: start-up, clean-up and the name and address lookups.
class Win32Resolver : public Resolver {
 public:
  WinError Startup(std::uint16_t version) override;
  WinError Cleanup() override;
  WinError NameToAddress(const std::string& name, std::uint32_t* address) override;
  WinError AddressToName(std::uint32_t address, std::string* name) override;
};

}  // namespace lw::platform::win32
