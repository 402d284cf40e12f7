#include "platform/posix/PosixResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lw::platform::posix {
namespace {

inline constexpr WinError kWsaNotInitialised = 10093;
inline constexpr WinError kWsaVerNotSupported = 10092;

WinError Fail(WinError code) {
  SetThreadLastError(code);
  return code;
}

}  // namespace

WinError WinsockErrorFromLookup(int result) {
  switch (result) {
    case 0:
      return kErrorSuccess;
    case EAI_NONAME:
      return kWsaHostNotFound;
    case EAI_AGAIN:
      return kWsaTryAgain;
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
      return kWsaNoData;
    case EAI_MEMORY:
      return kErrorNotEnoughMemory;
    default:
      return kWsaNoRecovery;
  }
}

WinError PosixResolver::Startup(std::uint16_t version) {
  // Only version 1.0 and later exist; the major version is the low byte.
  if ((version & 0xFF) == 0) return Fail(kWsaVerNotSupported);
  starts_.fetch_add(1);
  return kErrorSuccess;
}

WinError PosixResolver::Cleanup() {
  int starts = starts_.load();
  do {
    if (starts == 0) return Fail(kWsaNotInitialised);
  } while (!starts_.compare_exchange_weak(starts, starts - 1));
  return kErrorSuccess;
}

WinError PosixResolver::NameToAddress(const std::string& name, std::uint32_t* address) {
  // gethostbyname("") answers the local host.
  std::string host = name;
  if (host.empty()) {
    char local[256] = {};
    if (::gethostname(local, sizeof local - 1) != 0) return Fail(kWsaNoRecovery);
    host = local;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (result != 0) return Fail(WinsockErrorFromLookup(result));
  WinError error = kWsaNoData;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in first{};
    std::memcpy(&first, entry->ai_addr, sizeof first);
    *address = ntohl(first.sin_addr.s_addr);
    error = kErrorSuccess;
    break;
  }
  ::freeaddrinfo(found);
  return error == kErrorSuccess ? error : Fail(error);
}

WinError PosixResolver::AddressToName(std::uint32_t address, std::string* name) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = htonl(address);
  char host[NI_MAXHOST] = {};
  const int result =
      ::getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                    sizeof host, nullptr, 0, NI_NAMEREQD);
  if (result != 0) return Fail(WinsockErrorFromLookup(result));
  *name = host;
  return kErrorSuccess;
}

}  // namespace lw::platform::posix
