#include "platform/posix/PosixIcmp.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace lw::platform::posix {
namespace {

using Clock = std::chrono::steady_clock;

inline constexpr std::uint8_t kTypeEchoReply = 0;
inline constexpr std::uint8_t kTypeDestUnreachable = 3;
inline constexpr std::uint8_t kTypeSourceQuench = 4;
inline constexpr std::uint8_t kTypeEchoRequest = 8;
inline constexpr std::uint8_t kTypeTimeExceeded = 11;
inline constexpr std::uint8_t kTypeParameterProblem = 12;
inline constexpr std::size_t kIcmpHeaderSize = 8;
inline constexpr std::size_t kMinIpHeaderSize = 20;
inline constexpr std::size_t kMaxEchoData = 65500;  // IcmpSendEcho refuses more
inline constexpr std::size_t kReceiveBufferSize = 65536;
inline constexpr int kReadsPerWakeUp = 64;

using Bytes = std::span<const std::uint8_t>;

std::uint16_t Read16(Bytes bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::uint32_t Read32(Bytes bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::uint16_t InternetChecksum(Bytes bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    sum += Read16(bytes, i);
  if (bytes.size() % 2) sum += std::uint32_t{bytes.back()} << 8;
  while (sum >> 16)
    sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> EchoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                      Bytes data) {
  std::vector<std::uint8_t> packet(kIcmpHeaderSize + data.size());
  packet[0] = kTypeEchoRequest;
  packet[4] = static_cast<std::uint8_t>(identifier >> 8);
  packet[5] = static_cast<std::uint8_t>(identifier);
  packet[6] = static_cast<std::uint8_t>(sequence >> 8);
  packet[7] = static_cast<std::uint8_t>(sequence);
  std::copy(data.begin(), data.end(), packet.begin() + kIcmpHeaderSize);
  const std::uint16_t checksum = InternetChecksum(packet);
  packet[2] = static_cast<std::uint8_t>(checksum >> 8);
  packet[3] = static_cast<std::uint8_t>(checksum);
  return packet;
}

// The IP_STATUS Windows reports for an ICMP error message; nullopt for messages that say
// nothing about reaching the destination (redirects, other queries).
std::optional<std::uint32_t> ErrorStatus(std::uint8_t type, std::uint8_t code) {
  switch (type) {
    case kTypeDestUnreachable:
      switch (code) {
        case 0:   // network
        case 6:   // network unknown
        case 9:   // network prohibited
        case 11:  // network for the type of service
          return kIpDestNetUnreachable;
        case 2:
          return kIpDestProtUnreachable;
        case 3:
          return kIpDestPortUnreachable;
        case 4:  // fragmentation needed
          return kIpPacketTooBig;
        case 5:  // source route failed
          return kIpBadRoute;
        default:
          return kIpDestHostUnreachable;
      }
    case kTypeSourceQuench:
      return kIpSourceQuench;
    case kTypeTimeExceeded:
      return code == 0 ? kIpTtlExpiredTransit : kIpTtlExpiredReassem;
    case kTypeParameterProblem:
      return kIpParamProblem;
    default:
      return std::nullopt;
  }
}

// What one echo waits for.
struct Expected {
  std::uint32_t address;
  std::uint16_t identifier;
  std::uint16_t sequence;
  Bytes data;
};

// The head of one of our requests, as an ICMP error quotes it.
bool IsOurRequest(Bytes request, const Expected& expected) {
  return request.size() >= kIcmpHeaderSize && request[0] == kTypeEchoRequest &&
         Read16(request, 4) == expected.identifier && Read16(request, 6) == expected.sequence;
}

// Matches one ICMP message (from its header on) against the echo; `source` and `ttl` come from
// the IP header or the socket.
std::optional<EchoReply> MatchIcmp(Bytes icmp, std::uint32_t source, std::uint8_t ttl,
                                   const Expected& expected) {
  if (icmp.size() < kIcmpHeaderSize) return std::nullopt;
  const std::uint8_t type = icmp[0];
  if (type == kTypeEchoReply) {
    const Bytes payload = icmp.subspan(kIcmpHeaderSize);
    if (Read16(icmp, 4) != expected.identifier || Read16(icmp, 6) != expected.sequence ||
        !std::equal(payload.begin(), payload.end(), expected.data.begin(), expected.data.end())) {
      return std::nullopt;
    }
    return EchoReply{source, kIpSuccess, 0, static_cast<std::uint16_t>(payload.size()), ttl};
  }
  const auto status = ErrorStatus(type, icmp[1]);
  if (!status) return std::nullopt;
  // The error quotes the IP header of our request and at least the request's ICMP header.
  const Bytes quoted = icmp.subspan(kIcmpHeaderSize);
  if (quoted.size() < kMinIpHeaderSize || (quoted[0] >> 4) != 4) return std::nullopt;
  const std::size_t headerSize = (quoted[0] & 0x0Fu) * 4u;
  if (headerSize < kMinIpHeaderSize || quoted.size() < headerSize + kIcmpHeaderSize ||
      quoted[9] != IPPROTO_ICMP || Read32(quoted, 16) != expected.address ||
      !IsOurRequest(quoted.subspan(headerSize), expected)) {
    return std::nullopt;
  }
  return EchoReply{source, *status, 0, 0, ttl};
}

// A raw socket hands over whole IP packets.
std::optional<EchoReply> MatchRawPacket(Bytes packet, const Expected& expected) {
  if (packet.size() < kMinIpHeaderSize || (packet[0] >> 4) != 4) return std::nullopt;
  const std::size_t headerSize = (packet[0] & 0x0Fu) * 4u;
  if (headerSize < kMinIpHeaderSize || packet.size() < headerSize) return std::nullopt;
  return MatchIcmp(packet.subspan(headerSize), Read32(packet, 12), packet[8], expected);
}

std::uint32_t HostAddress(const sockaddr_in& address) {
  return ntohl(address.sin_addr.s_addr);
}

// The TTL a datagram socket reports beside the message (IP_RECVTTL).
std::uint8_t ReceivedTtl(msghdr& message) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
      int ttl = 0;
      std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
      return static_cast<std::uint8_t>(ttl);
    }
  }
  return 0;
}

// A datagram ICMP socket leaves the ICMP errors about its requests in its error queue
// (IP_RECVERR): the quoted request as data, the message's type and code and its sender beside.
std::optional<EchoReply> MatchQueuedError(int fd, const Expected& expected) {
  for (int i = 0; i < kReadsPerWakeUp; ++i) {
    std::uint8_t buffer[576];
    alignas(cmsghdr) char control[512];
    sockaddr_in destination{};
    iovec vector{buffer, sizeof buffer};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (size < 0) return std::nullopt;
    const Bytes request(buffer, static_cast<std::size_t>(size));
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err error{};
      std::memcpy(&error, CMSG_DATA(c), sizeof error);
      sockaddr_in offender{};
      std::memcpy(&offender, CMSG_DATA(c) + sizeof error, sizeof offender);
      if (!IsOurRequest(request, expected) || HostAddress(destination) != expected.address) {
        continue;
      }
      if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
        if (auto status = ErrorStatus(error.ee_type, error.ee_code)) {
          return EchoReply{HostAddress(offender), *status, 0, 0, 0};
        }
      } else if (error.ee_origin == SO_EE_ORIGIN_LOCAL && error.ee_errno == EMSGSIZE) {
        return EchoReply{0, kIpPacketTooBig, 0, 0, 0};
      }
    }
  }
  return std::nullopt;
}

// Reads what has arrived; the first message that answers the echo.
std::optional<EchoReply> MatchArrived(int fd, PosixIcmp::SocketKind kind,
                                      const Expected& expected) {
  static thread_local std::vector<std::uint8_t> buffer(kReceiveBufferSize);
  for (int i = 0; i < kReadsPerWakeUp; ++i) {
    alignas(cmsghdr) char control[128];
    sockaddr_in source{};
    iovec vector{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &source;
    message.msg_namelen = sizeof source;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (size < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
      // A pending socket error (an unreachable report for some packet) is handed out once, ahead
      // of the data; the message itself still waits in the queue.
      continue;
    }
    const Bytes received(buffer.data(), static_cast<std::size_t>(size));
    const auto match =
        kind == PosixIcmp::SocketKind::Raw
            ? MatchRawPacket(received, expected)
            : MatchIcmp(received, HostAddress(source), ReceivedTtl(message), expected);
    if (match) return match;
  }
  return std::nullopt;
}

// Identifiers of raw sockets: distinct for every handle of this process, and unlike those of
// other processes, which commonly use their process id.
std::uint16_t NewIdentifier() {
  static std::atomic<std::uint32_t> next{static_cast<std::uint32_t>(::getpid()) * 40503u};
  return static_cast<std::uint16_t>(next.fetch_add(1, std::memory_order_relaxed));
}

WinError OpenErrorCode(int error) {
  switch (error) {
    case EPERM:
    case EACCES:
      return kErrorAccessDenied;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case ENOBUFS:
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
    case ESOCKTNOSUPPORT:
      return kErrorNotSupported;
    default:
      return kErrorGenFailure;
  }
}

bool Unsupported(int error) {
  return error == EAFNOSUPPORT || error == EPROTONOSUPPORT || error == ESOCKTNOSUPPORT;
}

// What a failed send leaves as the echo's status.
std::uint32_t SendErrorStatus(int error) {
  switch (error) {
    case ENETUNREACH:
      return kIpDestNetUnreachable;
    case EHOSTUNREACH:
      return kIpDestHostUnreachable;
    case EMSGSIZE:
      return kIpPacketTooBig;
    case ENOBUFS:
    case ENOMEM:
      return kIpNoResources;
    default:
      return kIpGeneralFailure;
  }
}

void EnableOption(int fd, int level, int option) {
  const int on = 1;
  ::setsockopt(fd, level, option, &on, sizeof on);
}

// A raw socket sees every ICMP packet of the host, our own requests included, and many workers
// pinging at once can overflow it: let through only what can answer an echo (replies and the
// error messages), and give it room for a burst.
void KeepOnlyAnswers(int fd) {
  constexpr std::uint32_t kAnswers = (1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) |
                                     (1u << ICMP_SOURCE_QUENCH) | (1u << ICMP_REDIRECT) |
                                     (1u << ICMP_TIME_EXCEEDED) | (1u << ICMP_PARAMETERPROB);
  icmp_filter filter{};
  filter.data = ~kAnswers;  // the bits set are the types dropped
  ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
  const int bytes = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

}  // namespace

PosixIcmp::PosixIcmp(SocketKind kind) : kind_(kind) {}

PosixIcmp::~PosixIcmp() {
  for (const auto& [handle, endpoint] : endpoints_)
    ::close(endpoint.fd);
}

WinError PosixIcmp::Open(IcmpHandle* handle) {
  *handle = kNoIcmpHandle;
  Endpoint endpoint;
  int rawError = 0;
  if (kind_ != SocketKind::Datagram) {
    endpoint.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (endpoint.fd < 0) rawError = errno;
    endpoint.kind = SocketKind::Raw;
    endpoint.identifier = NewIdentifier();
    if (endpoint.fd >= 0) KeepOnlyAnswers(endpoint.fd);
  }
  if (endpoint.fd < 0 && kind_ != SocketKind::Raw) {
    endpoint.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    const int datagramError = errno;
    if (endpoint.fd < 0) {
      // "Not supported" says less than the raw socket's refusal.
      const int error = Unsupported(datagramError) && rawError ? rawError : datagramError;
      SetThreadLastError(OpenErrorCode(error));
      return OpenErrorCode(error);
    }
    endpoint.kind = SocketKind::Datagram;
    // The kernel chooses the identifier of a datagram socket: the port it binds to.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    if (::bind(endpoint.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(endpoint.fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
      const int error = errno;
      ::close(endpoint.fd);
      SetThreadLastError(OpenErrorCode(error));
      return OpenErrorCode(error);
    }
    endpoint.identifier = ntohs(local.sin_port);
    EnableOption(endpoint.fd, IPPROTO_IP, IP_RECVERR);
    EnableOption(endpoint.fd, IPPROTO_IP, IP_RECVTTL);
  } else if (endpoint.fd < 0) {
    SetThreadLastError(OpenErrorCode(rawError));
    return OpenErrorCode(rawError);
  }
  EnableOption(endpoint.fd, SOL_SOCKET, SO_BROADCAST);

  std::lock_guard lock(mutex_);
  *handle = nextHandle_++;
  endpoints_.emplace(*handle, endpoint);
  return kErrorSuccess;
}

std::uint32_t PosixIcmp::SendEcho(IcmpHandle handle, std::uint32_t address,
                                  std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                                  EchoReply* reply) {
  if (!reply || data.size() > kMaxEchoData) {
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
  const Expected expected{address, endpoint.identifier, endpoint.sequence, data};
  const std::vector<std::uint8_t> request =
      EchoRequest(endpoint.identifier, endpoint.sequence, data);
  sockaddr_in destination{};
  destination.sin_family = AF_INET;
  destination.sin_addr.s_addr = htonl(address);

  const auto start = Clock::now();
  if (::sendto(endpoint.fd, request.data(), request.size(), 0,
               reinterpret_cast<const sockaddr*>(&destination), sizeof destination) < 0) {
    SetThreadLastError(SendErrorStatus(errno));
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
    std::optional<EchoReply> match;
    if (endpoint.kind == SocketKind::Datagram && (wait.revents & POLLERR)) {
      match = MatchQueuedError(endpoint.fd, expected);
    }
    if (!match) match = MatchArrived(endpoint.fd, endpoint.kind, expected);
    if (match) {
      *reply = *match;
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
