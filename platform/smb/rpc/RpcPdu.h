#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

// The connection-oriented DCE/RPC packets the backend exchanges over a named pipe: bind and its
// answers, requests (split into fragments) and responses or faults. Every packet starts with the
// same 16-byte header, which carries the length of the whole fragment.
namespace lw::platform::smb::rpc {

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::uint16_t kDefaultFragmentSize = 4280;

enum class PduType : std::uint8_t {
  Request = 0,
  Response = 2,
  Fault = 3,
  Bind = 11,
  BindAck = 12,
  BindNak = 13,
};

inline constexpr std::uint8_t kFirstFragment = 0x01;
inline constexpr std::uint8_t kLastFragment = 0x02;

/// An interface (or transfer syntax) with its version: the UUID in its wire order.
struct SyntaxId {
  std::array<std::uint8_t, 16> uuid{};
  std::uint16_t major = 0;
  std::uint16_t minor = 0;

  /// From the text form "338cd001-2244-31f1-aaaa-900038001003"; the three first groups are
  /// little-endian on the wire.
  static SyntaxId FromText(std::string_view text, std::uint16_t major, std::uint16_t minor);
  bool operator==(const SyntaxId&) const = default;
};

/// NDR version 2, the transfer syntax of every call.
SyntaxId NdrSyntax();

struct PduHeader {
  PduType type = PduType::Request;
  std::uint8_t flags = 0;
  std::uint16_t fragmentLength = 0;
  std::uint16_t authLength = 0;
  std::uint32_t callId = 0;
};

/// The header of a fragment; ERROR_INVALID_DATA (and nothing else read) for a packet that is
/// not version 5.0 little-endian DCE/RPC, or whose length cannot hold its own header.
WinError ParseHeader(std::span<const std::uint8_t> bytes, PduHeader* header);

std::vector<std::uint8_t> BuildBind(std::uint32_t callId, const SyntaxId& interface,
                                    std::uint16_t maxTransmit, std::uint16_t maxReceive);

/// What the server answered to a bind.
struct BindResult {
  std::uint16_t maxTransmit = 0;  // the largest fragment the server takes from us
  std::uint16_t maxReceive = 0;
};

/// A bind_ack that accepts the context gives its fragment sizes; a bind_ack that refuses the
/// interface gives RPC_S_UNKNOWN_IF, a bind_nak RPC_S_SERVER_UNAVAILABLE, anything else
/// RPC_S_PROTOCOL_ERROR.
WinError ParseBindAnswer(std::span<const std::uint8_t> pdu, BindResult* result);

/// The fragments of a request, none longer than `maxFragment` bytes.
std::vector<std::vector<std::uint8_t>> BuildRequest(std::uint32_t callId, std::uint16_t opnum,
                                                    std::span<const std::uint8_t> stub,
                                                    std::uint16_t maxFragment);

/// A response fragment's part of the stub (appended), or the Windows code of a fault.
WinError ParseResponse(std::span<const std::uint8_t> pdu, std::vector<std::uint8_t>* stub);

/// The Windows code for the status a fault carries.
WinError WinErrorFromFault(std::uint32_t status);

}  // namespace lw::platform::smb::rpc
