#include "platform/posix/PosixIcmp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/posix/IcmpPackets.h"

namespace lw::platform::posix {

using icmp::Clock;

PosixIcmp::PosixIcmp(SocketKind kind) : kind_(kind) {}

PosixIcmp::~PosixIcmp() {
  for (const auto& [handle, endpoint] : endpoints_)
    ::close(endpoint.fd);
}

WinError PosixIcmp::Open(IcmpHandle* handle) {
  *handle = kNoIcmpHandle;
  icmp::Socket socket;
  if (const WinError error =
          icmp::OpenSocket(kind_ != SocketKind::Datagram, kind_ != SocketKind::Raw, &socket)) {
    return error;
  }
  const Endpoint endpoint{socket.fd, socket.raw ? SocketKind::Raw : SocketKind::Datagram,
                          socket.identifier, 0};
  std::lock_guard lock(mutex_);
  *handle = nextHandle_++;
  endpoints_.emplace(*handle, endpoint);
  return kErrorSuccess;
}

std::uint32_t PosixIcmp::SendEcho(IcmpHandle handle, std::uint32_t address,
                                  std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                                  EchoReply* reply) {
  if (!reply || data.size() > icmp::kMaxEchoData) {
    SetThreadLastError(kErrorInvalidParameter);
    return 0;
  }
  Endpoint endpoint;
  {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(handle);
    if (it == endpoints_.end()) {
      SetThreadLastError(kErrorInvalidHandle);
      return 0;
    }
    ++it->second.sequence;
    endpoint = it->second;
  }
  const icmp::Expected expected{address, endpoint.identifier, endpoint.sequence, data};
  const icmp::FindRequest find = [&expected](std::uint16_t identifier, std::uint16_t sequence) {
    return identifier == expected.identifier && sequence == expected.sequence ? &expected : nullptr;
  };
  const std::vector<std::uint8_t> request =
      icmp::EchoRequest(endpoint.identifier, endpoint.sequence, data);
  sockaddr_in destination{};
  destination.sin_family = AF_INET;
  destination.sin_addr.s_addr = htonl(address);

  const auto start = Clock::now();
  if (::sendto(endpoint.fd, request.data(), request.size(), 0,
               reinterpret_cast<const sockaddr*>(&destination), sizeof destination) < 0) {
    SetThreadLastError(icmp::SendErrorStatus(errno));
    return 0;
  }
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  for (auto now = start; now < deadline; now = Clock::now()) {
    pollfd wait{endpoint.fd, POLLIN, 0};
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    const int ready = ::poll(&wait, 1, static_cast<int>(remaining.count()));
    if (ready < 0 && errno != EINTR) {
      SetThreadLastError(kIpGeneralFailure);
      return 0;
    }
    if (ready <= 0) continue;
    std::optional<icmp::Answer> match;
    if (endpoint.kind == SocketKind::Datagram && (wait.revents & POLLERR)) {
      match = icmp::ReadQueuedError(endpoint.fd, find);
    }
    if (!match) match = icmp::ReadArrived(endpoint.fd, endpoint.kind == SocketKind::Raw, find);
    if (match) {
      *reply = match->reply;
      reply->roundTripMs = static_cast<std::uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      return 1;
    }
  }
  SetThreadLastError(kIpReqTimedOut);
  return 0;
}

WinError PosixIcmp::Close(IcmpHandle handle) {
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(handle);
    if (it == endpoints_.end()) {
      SetThreadLastError(kErrorInvalidHandle);
      return kErrorInvalidHandle;
    }
    fd = it->second.fd;
    endpoints_.erase(it);
  }
  ::close(fd);
  return kErrorSuccess;
}

PosixIcmp::SocketKind PosixIcmp::KindOf(IcmpHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = endpoints_.find(handle);
  return it == endpoints_.end() ? SocketKind::Any : it->second.kind;
}

std::string PosixIcmp::PermissionHint() {
  std::string range;
  std::ifstream file("/proc/sys/net/ipv4/ping_group_range");
  std::getline(file, range);
  std::replace(range.begin(), range.end(), '\t', ' ');
  std::string hint = "Sending ICMP echo needs root (or the capability CAP_NET_RAW), or the group " +
                     std::to_string(::getegid()) +
                     " of this process inside net.ipv4.ping_group_range";
  if (!range.empty()) hint += " (now \"" + range + "\")";
  return hint + ".";
}

}  // namespace lw::platform::posix
