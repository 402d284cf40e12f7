// The bulk echo of a POSIX host: every request of the batch leaves one socket before any answer
// is waited for, and the answers are told apart by the replying address, the socket's identifier
// and the sequence number, which is the request's place in the batch.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/posix/IcmpPackets.h"
#include "platform/posix/PosixIcmp.h"

namespace lw::platform::posix {
namespace {

using icmp::Clock;

inline constexpr std::size_t kRequestsPerSocket = 65536;  // the sequence numbers
// Replies to a burst arrive while it is still being sent (at once on loopback): reading them
// every few requests keeps the receive queue from overflowing and dropping answers.
inline constexpr std::size_t kSendsBetweenReads = 16;
inline constexpr auto kStopCheck = std::chrono::milliseconds(20);
inline constexpr int kReceiveBufferBytes = 4 << 20;

class Batch {
 public:
  Batch(std::span<const std::uint32_t> addresses, std::span<const std::uint8_t> data,
        std::uint32_t timeoutMs, const EchoAnswered& answered)
      : addresses_(addresses),
        data_(data),
        timeout_(std::chrono::milliseconds(timeoutMs)),
        answered_(answered),
        expected_(addresses.size()),
        sentAt_(addresses.size()),
        done_(addresses.size(), false),
        left_(addresses.size()) {}

  ~Batch() {
    for (const icmp::Socket& socket : sockets_)
      ::close(socket.fd);
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  WinError Open(bool allowRaw, bool allowDatagram) {
    const std::size_t count = (addresses_.size() + kRequestsPerSocket - 1) / kRequestsPerSocket;
    for (std::size_t s = 0; s < count; ++s) {
      icmp::Socket socket;
      if (const WinError error = icmp::OpenSocket(allowRaw, allowDatagram, &socket)) return error;
      ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes,
                   sizeof kReceiveBufferBytes);
      sockets_.push_back(socket);
    }
    for (std::size_t i = 0; i < addresses_.size(); ++i) {
      expected_[i] = icmp::Expected{addresses_[i],
                                    sockets_[i / kRequestsPerSocket].identifier,
                                    static_cast<std::uint16_t>(i % kRequestsPerSocket),
                                    data_,
                                    /*replyFromAddress=*/true,
                                    i};
    }
    return kErrorSuccess;
  }

  void SendAll(const std::function<bool()>& stop) {
    for (std::size_t i = 0; i < addresses_.size(); ++i) {
      if (i % kSendsBetweenReads == 0) {
        ReadAll();
        if (stop && stop()) return;
      }
      Send(i);
    }
  }

  void WaitForAnswers(const std::function<bool()>& stop) {
    while (left_ > 0 && !(stop && stop())) {
      // Requests time out in the order they were sent.
      const auto now = Clock::now();
      while (settled_ < expected_.size() &&
             (done_[settled_] || sentAt_[settled_] + timeout_ <= now)) {
        if (!done_[settled_]) Settle(settled_, EchoReply{expected_[settled_].address});
        ++settled_;
      }
      if (left_ == 0) return;
      const auto wait = std::min<Clock::duration>(sentAt_[settled_] + timeout_ - now, kStopCheck);
      std::vector<pollfd> waits;
      for (const icmp::Socket& socket : sockets_)
        waits.push_back({socket.fd, POLLIN, 0});
      const int ready =
          ::poll(waits.data(), waits.size(),
                 static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
      if (ready > 0) ReadAll();
    }
  }

 private:
  void Send(std::size_t i) {
    const icmp::Expected& request = expected_[i];
    const std::vector<std::uint8_t> packet =
        icmp::EchoRequest(request.identifier, request.sequence, data_);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(request.address);
    const int fd = sockets_[i / kRequestsPerSocket].fd;
    sentAt_[i] = Clock::now();
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (::sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&destination), sizeof destination) >= 0) {
        return;
      }
      // A full send queue drains by itself: read what came back and try again.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR) break;
      ReadAll();
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, 1);
    }
    // Not sent (no route, for one): like IcmpSendEcho, the request fails at once.
    EchoReply failed{request.address};
    failed.status = icmp::SendErrorStatus(errno);
    Settle(i, failed);
  }

  void ReadAll() {
    for (std::size_t s = 0; s < sockets_.size(); ++s) {
      const icmp::Socket& socket = sockets_[s];
      const icmp::FindRequest find = [this, s, &socket](std::uint16_t identifier,
                                                        std::uint16_t sequence) {
        const std::size_t i = s * kRequestsPerSocket + sequence;
        return identifier == socket.identifier && i < expected_.size() ? &expected_[i] : nullptr;
      };
      // The replies first, then (a datagram socket) the queued ICMP errors: one read each per
      // message, and one more that finds the queue empty.
      while (auto answer = icmp::ReadArrived(socket.fd, socket.raw, find))
        Answered(answer->request->index, answer->reply);
      if (socket.raw) continue;
      while (auto answer = icmp::ReadQueuedError(socket.fd, find))
        Answered(answer->request->index, answer->reply);
    }
  }

  void Answered(std::size_t i, EchoReply reply) {
    if (done_[i]) return;  // a second answer to one request (an error after the reply)
    const auto took = Clock::now() - sentAt_[i];
    if (took > timeout_) {  // too late: it timed out
      Settle(i, EchoReply{expected_[i].address});
      return;
    }
    reply.roundTripMs = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    Settle(i, reply);
  }

  // A request's one report: its answer, or (status kIpReqTimedOut, the default) none.
  void Settle(std::size_t i, const EchoReply& reply) {
    if (done_[i]) return;
    done_[i] = true;
    --left_;
    if (answered_) answered_(i, reply);
  }

  std::span<const std::uint32_t> addresses_;
  std::span<const std::uint8_t> data_;
  Clock::duration timeout_;
  const EchoAnswered& answered_;
  std::vector<icmp::Socket> sockets_;
  std::vector<icmp::Expected> expected_;
  std::vector<Clock::time_point> sentAt_;
  std::vector<bool> done_;
  std::size_t left_;
  std::size_t settled_ = 0;  // requests before it are all settled
};

}  // namespace

WinError PosixIcmp::SendEchoes(std::span<const std::uint32_t> addresses,
                               std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                               const EchoAnswered& answered, const std::function<bool()>& stop) {
  if (data.size() > icmp::kMaxEchoData) return kErrorInvalidParameter;
  if (addresses.empty()) return kErrorSuccess;
  Batch batch(addresses, data, timeoutMs, answered);
  if (const WinError error = batch.Open(kind_ != SocketKind::Datagram, kind_ != SocketKind::Raw)) {
    return error;
  }
  batch.SendAll(stop);
  batch.WaitForAnswers(stop);
  return kErrorSuccess;
}

}  // namespace lw::platform::posix
