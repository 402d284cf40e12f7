#include "platform/win32/Win32Echo.h"

#include "platform/win32/WinHeaders.h"

#include <vector>

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {

WinError Win32Icmp::Open(IcmpHandle* handle) {
  *handle = kNoIcmpHandle;
  HANDLE opened = ::IcmpCreateFile();
  if (opened == INVALID_HANDLE_VALUE) return FailWithLastError();
  *handle = handles_.Add(opened);
  return kErrorSuccess;
}

std::uint32_t Win32Icmp::SendEcho(IcmpHandle handle, std::uint32_t address,
                                  std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                                  EchoReply* reply) {
  const auto native = handles_.Find(handle);
  if (!native) {
    Fail(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Room for one reply, its echoed data and an ICMP error message, as the function asks.
  std::vector<std::uint8_t> buffer(sizeof(ICMP_ECHO_REPLY) + data.size() + 8 + 32);
  std::vector<std::uint8_t> request(data.begin(), data.end());
  const DWORD replies =
      ::IcmpSendEcho(*native, ::htonl(address), request.data(), static_cast<WORD>(request.size()),
                     nullptr, buffer.data(), static_cast<DWORD>(buffer.size()), timeoutMs);
  if (replies == 0) {
    FailWithLastError();
    return 0;
  }
  const auto* answer = reinterpret_cast<const ICMP_ECHO_REPLY*>(buffer.data());
  reply->address = ::ntohl(answer->Address);
  reply->status = answer->Status;
  reply->roundTripMs = answer->RoundTripTime;
  reply->dataSize = answer->DataSize;
  reply->ttl = answer->Options.Ttl;
  return replies;
}

WinError Win32Icmp::Close(IcmpHandle handle) {
  const auto native = handles_.Remove(handle);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  return ::IcmpCloseHandle(*native) ? kErrorSuccess : FailWithLastError();
}

WinError Win32Resolver::Startup(std::uint16_t version) {
  WSADATA data{};
  const int result = ::WSAStartup(version, &data);
  return result == 0 ? kErrorSuccess : Fail(static_cast<unsigned long>(result));
}

WinError Win32Resolver::Cleanup() {
  return ::WSACleanup() == 0 ? kErrorSuccess
                             : Fail(static_cast<unsigned long>(::WSAGetLastError()));
}

WinError Win32Resolver::NameToAddress(const std::string& name, std::uint32_t* address) {
  ADDRINFOW hints{};
  hints.ai_family = AF_INET;
  ADDRINFOW* found = nullptr;
  // The getaddrinfo codes are the Windows Sockets ones (11001 for an unknown host).
  const int result = ::GetAddrInfoW(Widen(name).c_str(), nullptr, &hints, &found);
  if (result != 0) return Fail(static_cast<unsigned long>(result));
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  *address = ::ntohl(ipv4->sin_addr.s_addr);
  ::FreeAddrInfoW(found);
  return kErrorSuccess;
}

WinError Win32Resolver::AddressToName(std::uint32_t address, std::string* name) {
  sockaddr_in ipv4{};
  ipv4.sin_family = AF_INET;
  ipv4.sin_addr.s_addr = ::htonl(address);
  wchar_t host[NI_MAXHOST] = {};
  const int result = ::GetNameInfoW(reinterpret_cast<const sockaddr*>(&ipv4), sizeof ipv4, host,
                                    NI_MAXHOST, nullptr, 0, NI_NAMEREQD);
  if (result != 0) return Fail(static_cast<unsigned long>(result));
  *name = Narrow(host);
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
