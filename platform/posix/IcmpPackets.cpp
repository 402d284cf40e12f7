#include "platform/posix/IcmpPackets.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace lw::platform::posix::icmp {
namespace {

inline constexpr std::uint8_t kTypeEchoReply = 0;
inline constexpr std::uint8_t kTypeDestUnreachable = 3;
inline constexpr std::uint8_t kTypeSourceQuench = 4;
inline constexpr std::uint8_t kTypeEchoRequest = 8;
inline constexpr std::uint8_t kTypeTimeExceeded = 11;
inline constexpr std::uint8_t kTypeParameterProblem = 12;
inline constexpr std::size_t kIcmpHeaderSize = 8;
inline constexpr std::size_t kMinIpHeaderSize = 20;
inline constexpr std::size_t kReceiveBufferSize = 65536;
inline constexpr int kReadsPerWakeUp = 64;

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

}  // namespace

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

namespace {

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

// The head of one of our requests, as an ICMP error quotes it: the request it is, or null.
const Expected* QuotedRequest(Bytes request, const FindRequest& find) {
  if (request.size() < kIcmpHeaderSize || request[0] != kTypeEchoRequest) return nullptr;
  return find(Read16(request, 4), Read16(request, 6));
}

// Matches one ICMP message (from its header on) against our requests; `source` and `ttl` come
// from the IP header or the socket.
std::optional<Answer> MatchIcmp(Bytes icmp, std::uint32_t source, std::uint8_t ttl,
                                const FindRequest& find) {
  if (icmp.size() < kIcmpHeaderSize) return std::nullopt;
  const std::uint8_t type = icmp[0];
  if (type == kTypeEchoReply) {
    const Bytes payload = icmp.subspan(kIcmpHeaderSize);
    const Expected* expected = find(Read16(icmp, 4), Read16(icmp, 6));
    if (!expected || (expected->replyFromAddress && source != expected->address) ||
        !std::equal(payload.begin(), payload.end(), expected->data.begin(), expected->data.end())) {
      return std::nullopt;
    }
    return Answer{expected, EchoReply{source, kIpSuccess, 0,
                                      static_cast<std::uint16_t>(payload.size()), ttl}};
  }
  const auto status = ErrorStatus(type, icmp[1]);
  if (!status) return std::nullopt;
  // The error quotes the IP header of our request and at least the request's ICMP header.
  const Bytes quoted = icmp.subspan(kIcmpHeaderSize);
  if (quoted.size() < kMinIpHeaderSize || (quoted[0] >> 4) != 4) return std::nullopt;
  const std::size_t headerSize = (quoted[0] & 0x0Fu) * 4u;
  if (headerSize < kMinIpHeaderSize || quoted.size() < headerSize + kIcmpHeaderSize ||
      quoted[9] != IPPROTO_ICMP) {
    return std::nullopt;
  }
  const Expected* expected = QuotedRequest(quoted.subspan(headerSize), find);
  if (!expected || Read32(quoted, 16) != expected->address) return std::nullopt;
  return Answer{expected, EchoReply{source, *status, 0, 0, ttl}};
}

// A raw socket hands over whole IP packets.
std::optional<Answer> MatchRawPacket(Bytes packet, const FindRequest& find) {
  if (packet.size() < kMinIpHeaderSize || (packet[0] >> 4) != 4) return std::nullopt;
  const std::size_t headerSize = (packet[0] & 0x0Fu) * 4u;
  if (headerSize < kMinIpHeaderSize || packet.size() < headerSize) return std::nullopt;
  return MatchIcmp(packet.subspan(headerSize), Read32(packet, 12), packet[8], find);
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

// Identifiers of raw sockets: distinct for every handle of this process, and unlike those of
// other processes, which commonly use their process id.
std::uint16_t NewIdentifier() {
  static std::atomic<std::uint32_t> next{static_cast<std::uint32_t>(::getpid()) * 40503u};
  return static_cast<std::uint16_t>(next.fetch_add(1, std::memory_order_relaxed));
}

bool Unsupported(int error) {
  return error == EAFNOSUPPORT || error == EPROTONOSUPPORT || error == ESOCKTNOSUPPORT;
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

std::optional<Answer> ReadQueuedError(int fd, const FindRequest& find) {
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
    const Expected* expected = QuotedRequest(Bytes(buffer, static_cast<std::size_t>(size)), find);
    if (!expected || HostAddress(destination) != expected->address) continue;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err error{};
      std::memcpy(&error, CMSG_DATA(c), sizeof error);
      sockaddr_in offender{};
      std::memcpy(&offender, CMSG_DATA(c) + sizeof error, sizeof offender);
      if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
        if (auto status = ErrorStatus(error.ee_type, error.ee_code)) {
          return Answer{expected, EchoReply{HostAddress(offender), *status, 0, 0, 0}};
        }
      } else if (error.ee_origin == SO_EE_ORIGIN_LOCAL && error.ee_errno == EMSGSIZE) {
        return Answer{expected, EchoReply{0, kIpPacketTooBig, 0, 0, 0}};
      }
    }
  }
  return std::nullopt;
}

std::optional<Answer> ReadArrived(int fd, bool raw, const FindRequest& find) {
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
    const auto match = raw ? MatchRawPacket(received, find)
                           : MatchIcmp(received, HostAddress(source), ReceivedTtl(message), find);
    if (match) return match;
  }
  return std::nullopt;
}

WinError OpenSocket(bool allowRaw, bool allowDatagram, Socket* socket) {
  *socket = Socket{};
  int rawError = 0;
  if (allowRaw) {
    socket->fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket->fd < 0) rawError = errno;
    socket->raw = true;
    socket->identifier = NewIdentifier();
    if (socket->fd >= 0) KeepOnlyAnswers(socket->fd);
  }
  if (socket->fd < 0 && allowDatagram) {
    socket->fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    const int datagramError = errno;
    if (socket->fd < 0) {
      // "Not supported" says less than the raw socket's refusal.
      const int error = Unsupported(datagramError) && rawError ? rawError : datagramError;
      SetThreadLastError(OpenErrorCode(error));
      return OpenErrorCode(error);
    }
    socket->raw = false;
    // The kernel chooses the identifier of a datagram socket: the port it binds to.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    if (::bind(socket->fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(socket->fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
      const int error = errno;
      ::close(socket->fd);
      socket->fd = -1;
      SetThreadLastError(OpenErrorCode(error));
      return OpenErrorCode(error);
    }
    socket->identifier = ntohs(local.sin_port);
    EnableOption(socket->fd, IPPROTO_IP, IP_RECVERR);
    EnableOption(socket->fd, IPPROTO_IP, IP_RECVTTL);
  } else if (socket->fd < 0) {
    SetThreadLastError(OpenErrorCode(rawError));
    return OpenErrorCode(rawError);
  }
  EnableOption(socket->fd, SOL_SOCKET, SO_BROADCAST);
  return kErrorSuccess;
}

}  // namespace lw::platform::posix::icmp
