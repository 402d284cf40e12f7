#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/api/Icmp.h"

namespace lw::platform::posix {

/// Real ICMP echo of a POSIX host. A handle is one ICMP socket: a raw socket when the process may
/// open one (root or CAP_NET_RAW), else a datagram ICMP socket where net.ipv4.ping_group_range
/// admits the process's group. Replies are matched by identifier, sequence number and data, so
/// echoes of other handles and other processes never count.
class PosixIcmp final : public Icmp {
 public:
  enum class SocketKind { Any, Raw, Datagram };

  /// `kind` restricts the sockets tried (Any: raw first, then datagram).
  explicit PosixIcmp(SocketKind kind = SocketKind::Any);
  ~PosixIcmp() override;
  PosixIcmp(const PosixIcmp&) = delete;
  PosixIcmp& operator=(const PosixIcmp&) = delete;

  /// 5 when the process may open no ICMP socket (PermissionHint says what would allow it).
  WinError Open(IcmpHandle* handle) override;
  std::uint32_t SendEcho(IcmpHandle handle, std::uint32_t address,
                         std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                         EchoReply* reply) override;
  WinError Close(IcmpHandle handle) override;
  /// One socket of the kind the handles use (more when the batch passes 65,536 addresses, the
  /// sequence numbers of one identifier).
  WinError SendEchoes(std::span<const std::uint32_t> addresses, std::span<const std::uint8_t> data,
                      std::uint32_t timeoutMs, const EchoAnswered& answered,
                      const std::function<bool()>& stop) override;

  /// The kind of socket behind an open handle (Any for a handle that is not open).
  SocketKind KindOf(IcmpHandle handle);

  /// A sentence for the user when Open answered 5: what would let this process send ICMP echo.
  static std::string PermissionHint();

 private:
  struct Endpoint {
    int fd = -1;
    SocketKind kind = SocketKind::Raw;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
  };

  SocketKind kind_;
  std::mutex mutex_;
  std::map<IcmpHandle, Endpoint> endpoints_;
  IcmpHandle nextHandle_ = 1;
};

}  // namespace lw::platform::posix
