#include "platform/win32/Win32Echo.h"

#include "platform/win32/WinHeaders.h"

#include <chrono>
#include <memory>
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

namespace {

// One request of a bulk echo: its reply buffer, and where its completion reports.
struct PendingEcho {
  struct BulkState* state = nullptr;
  std::size_t index = 0;
  std::uint32_t address = 0;
  std::vector<std::uint8_t> buffer;
};

struct BulkState {
  const EchoAnswered* answered = nullptr;
  bool reporting = true;  // false after a stop: completions are only counted
  std::size_t left = 0;
};

// The APC of a completed request (the I/O status block is not looked at: the reply buffer
// tells everything).
void NTAPI EchoCompleted(void* context, void* /*ioStatus*/, ULONG /*reserved*/) {
  auto* request = static_cast<PendingEcho*>(context);
  BulkState& state = *request->state;
  --state.left;
  const DWORD replies =
      ::IcmpParseReplies(request->buffer.data(), static_cast<DWORD>(request->buffer.size()));
  if (!state.reporting || !*state.answered) return;
  if (replies == 0) {
    (*state.answered)(request->index, EchoReply{request->address});  // timed out
    return;
  }
  const auto* answer = reinterpret_cast<const ICMP_ECHO_REPLY*>(request->buffer.data());
  (*state.answered)(request->index,
                    EchoReply{::ntohl(answer->Address), answer->Status, answer->RoundTripTime,
                              answer->DataSize, answer->Options.Ttl});
}

// IcmpSendEcho2's APC parameter: PIO_APC_ROUTINE or FARPROC, as the SDK headers declare it.
template <typename T>
struct ApcParameter;
template <typename R, typename A1, typename A2, typename A3, typename... Rest>
struct ApcParameter<R (*)(A1, A2, A3, Rest...)> {
  using type = A3;
};
using ApcRoutine = ApcParameter<decltype(&::IcmpSendEcho2)>::type;

}  // namespace

WinError Win32Icmp::SendEchoes(std::span<const std::uint32_t> addresses,
                               std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                               const EchoAnswered& answered, const std::function<bool()>& stop) {
  if (data.size() > 65500) return Fail(ERROR_INVALID_PARAMETER);
  if (addresses.empty()) return kErrorSuccess;
  HANDLE handle = ::IcmpCreateFile();
  if (handle == INVALID_HANDLE_VALUE) return FailWithLastError();
  BulkState state;
  state.answered = &answered;
  std::vector<std::uint8_t> request(data.begin(), data.end());
  std::vector<std::unique_ptr<PendingEcho>> pending;
  pending.reserve(addresses.size());
  const auto apc = reinterpret_cast<ApcRoutine>(reinterpret_cast<void (*)()>(&EchoCompleted));
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    auto echo = std::make_unique<PendingEcho>();
    echo->state = &state;
    echo->index = i;
    echo->address = addresses[i];
    // One reply, its data, an ICMP error's quote and the I/O status block, as the call asks.
    echo->buffer.resize(sizeof(ICMP_ECHO_REPLY) + data.size() + 8 + 32 + 16);
    ++state.left;
    const DWORD result =
        ::IcmpSendEcho2(handle, nullptr, apc, echo.get(), ::htonl(addresses[i]), request.data(),
                        static_cast<WORD>(request.size()), nullptr, echo->buffer.data(),
                        static_cast<DWORD>(echo->buffer.size()), timeoutMs);
    if (result == 0 && ::GetLastError() != ERROR_IO_PENDING) {  // not sent: failed at once
      EchoReply failed{addresses[i]};
      failed.status = ::GetLastError();
      --state.left;
      if (answered) answered(i, failed);
    }
    pending.push_back(std::move(echo));
    if (i % 64 == 63) ::SleepEx(0, TRUE);  // let early answers in
  }
  // Every request sent completes by its time-out; the buffers must live until it has.
  while (state.left > 0) {
    if (state.reporting && stop && stop()) state.reporting = false;
    ::SleepEx(20, TRUE);
  }
  ::IcmpCloseHandle(handle);
  return kErrorSuccess;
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
