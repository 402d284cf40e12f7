#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/api/Icmp.h"

// The ICMP packets of the host's echoes: building requests, and finding which request of ours an
// arriving message answers. Shared by the single echo of a handle and the bulk echo.
namespace lw::platform::posix::icmp {

using Clock = std::chrono::steady_clock;
using Bytes = std::span<const std::uint8_t>;

inline constexpr std::size_t kMaxEchoData = 65500;  // IcmpSendEcho refuses more

/// One echo request in flight.
struct Expected {
  std::uint32_t address = 0;
  std::uint16_t identifier = 0;
  std::uint16_t sequence = 0;
  Bytes data;
  /// An echo reply counts only when it comes from `address` (a bulk echo); a single echo also
  /// takes the reply of another host (an echo to a broadcast address).
  bool replyFromAddress = false;
  std::size_t index = 0;  // the request's place in its batch
};

/// The request of ours with this identifier and sequence, or null.
using FindRequest =
    std::function<const Expected*(std::uint16_t identifier, std::uint16_t sequence)>;

/// An arrived message and the request it answers.
struct Answer {
  const Expected* request = nullptr;
  EchoReply reply;
};

std::vector<std::uint8_t> EchoRequest(std::uint16_t identifier, std::uint16_t sequence, Bytes data);

/// Reads what has arrived on the socket without waiting (whole IP packets on a raw socket), and
/// answers the first message that answers a request of ours.
std::optional<Answer> ReadArrived(int fd, bool raw, const FindRequest& find);
/// Reads the ICMP errors a datagram socket queued about its requests (IP_RECVERR) without
/// waiting, and answers the first one about a request of ours.
std::optional<Answer> ReadQueuedError(int fd, const FindRequest& find);

/// The IP_STATUS a failed send leaves as the echo's status.
std::uint32_t SendErrorStatus(int error);
/// The Windows code of a socket that could not be opened.
WinError OpenErrorCode(int error);

/// An ICMP socket: raw when `raw` and the process may open one, else a datagram one. Filled
/// with the socket and the identifier its requests carry; on failure the errno.
struct Socket {
  int fd = -1;
  bool raw = false;
  std::uint16_t identifier = 0;
};
/// Opens a socket of the kinds allowed, raw first. 0, or the Windows code (set as the thread's
/// last error too).
WinError OpenSocket(bool allowRaw, bool allowDatagram, Socket* socket);

}  // namespace lw::platform::posix::icmp
