/*
 * Builds and parses the connection-oriented DCE/RPC packets. WriteHeader lays out the common
 * 16-byte header with a zero length, and Finish patches that length once the body is written.
 * BuildBind and BuildRequest use NdrWriter for the rest of their packets. ParseHeader checks the
 * version and data representation before any field is read. ParseBindAnswer and ParseResponse run
 * ParseHeader again and bound their readers to the announced fragment length. WinErrorFromFault
 * turns a fault's status into a Windows code, and RpcChannel uses that code to tell a failed call
 * from a broken pipe.
 */
#include "platform/smb/rpc/RpcPdu.h"

#include <algorithm>
#include <cstdlib>

#include "platform/smb/rpc/Ndr.h"

namespace lw::platform::smb::rpc {
namespace {

// Requests and responses add 8 bytes to the common header: a 4-byte allocation hint, a 2-byte
// context id, then the opnum for a request, or a cancel count and a reserved byte for a response.
constexpr std::size_t kRequestHeaderSize = kHeaderSize + 8;  // alloc hint, context, opnum

// Fault statuses of the RPC runtime (the nca_s_ codes) and what Windows makes of them.
constexpr std::uint32_t kFaultOperationRange = 0x1C010002;
constexpr std::uint32_t kFaultUnknownInterface = 0x1C010003;
constexpr std::uint32_t kFaultProtocolError = 0x1C01000B;
constexpr std::uint32_t kFaultServerTooBusy = 0x1C010014;
constexpr std::uint32_t kFaultContextMismatch = 0x1C00001A;

void WriteHeader(NdrWriter& out, PduType type, std::uint8_t flags, std::uint32_t callId) {
  out.U8(5);  // version 5.0
  out.U8(0);
  out.U8(static_cast<std::uint8_t>(type));
  out.U8(flags);
  out.Bytes(std::array<std::uint8_t, 4>{0x10, 0, 0, 0});  // little-endian, ASCII, IEEE
  out.U16(0);                                             // fragment length, set at the end
  out.U16(0);                                             // no authentication
  out.U32(callId);
}

std::vector<std::uint8_t> Finish(const NdrWriter& out) {
  std::vector<std::uint8_t> pdu = out.bytes();
  // Bytes 8 and 9 are the fragment length field, little-endian; a 64-byte packet gets 0x40, 0x00.
  pdu[8] = static_cast<std::uint8_t>(pdu.size());
  pdu[9] = static_cast<std::uint8_t>(pdu.size() >> 8);
  return pdu;
}

void WriteSyntax(NdrWriter& out, const SyntaxId& syntax) {
  // The uuid is already in wire order, so it is copied as raw bytes; only the version numbers go
  // through U16.
  out.Bytes(syntax.uuid);
  out.U16(syntax.major);
  out.U16(syntax.minor);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

SyntaxId SyntaxId::FromText(std::string_view text, std::uint16_t major, std::uint16_t minor) {
  std::array<std::uint8_t, 16> plain{};
  std::size_t count = 0;
  // Dashes are skipped and each following pair of characters becomes one byte, stopping at 16
  // bytes or at the end of the text.
  for (std::size_t i = 0; i + 1 < text.size() && count < plain.size();) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) std::abort();  // the backend's own constants only
    plain[count++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  SyntaxId syntax;
  syntax.uuid = plain;
  // The first three groups (4, 2 and 2 bytes) are little-endian on the wire, so each is reversed
  // in place: the group aabbccdd becomes dd cc bb aa. The last 8 bytes keep their text order.
  std::reverse(syntax.uuid.begin(), syntax.uuid.begin() + 4);
  std::reverse(syntax.uuid.begin() + 4, syntax.uuid.begin() + 6);
  std::reverse(syntax.uuid.begin() + 6, syntax.uuid.begin() + 8);
  syntax.major = major;
  syntax.minor = minor;
  return syntax;
}

SyntaxId NdrSyntax() {
  // NDR's transfer syntax has a 32-bit version, 2: major 2, minor 0 on the wire.
  return SyntaxId::FromText("8a885d04-1ceb-11c9-9fe8-08002b104860", 2, 0);
}

WinError ParseHeader(std::span<const std::uint8_t> bytes, PduHeader* header) {
  // Only version 5.0 with the little-endian flag in the high nibble of byte 4 is accepted; any
  // other representation is refused rather than byte-swapped.
  if (bytes.size() < kHeaderSize || bytes[0] != 5 || bytes[1] != 0 || (bytes[4] & 0xF0) != 0x10) {
    return kErrorInvalidData;
  }
  NdrReader in(bytes.subspan(0, kHeaderSize));
  // Skips the two version bytes checked above.
  in.Bytes(2);
  header->type = static_cast<PduType>(in.U8());
  header->flags = in.U8();
  // Skips the four data representation bytes.
  in.Bytes(4);
  header->fragmentLength = in.U16();
  header->authLength = in.U16();
  header->callId = in.U32();
  // A length below 16 cannot hold this header and is refused, so callers may always read
  // fragmentLength - 16 further bytes.
  if (header->fragmentLength < kHeaderSize) return kErrorInvalidData;
  return kErrorSuccess;
}

std::vector<std::uint8_t> BuildBind(std::uint32_t callId, const SyntaxId& interface,
                                    std::uint16_t maxTransmit, std::uint16_t maxReceive) {
  NdrWriter out;
  WriteHeader(out, PduType::Bind, kFirstFragment | kLastFragment, callId);
  out.U16(maxTransmit);
  out.U16(maxReceive);
  out.U32(0);  // a new association group
  out.U8(1);   // one presentation context
  out.U8(0);
  out.U16(0);
  out.U16(0);  // context id 0
  out.U8(1);   // one transfer syntax
  out.U8(0);
  WriteSyntax(out, interface);
  // The NDR syntax is the only transfer syntax proposed for context 0.
  WriteSyntax(out, NdrSyntax());
  return Finish(out);
}

WinError ParseBindAnswer(std::span<const std::uint8_t> pdu, BindResult* result) {
  PduHeader header;
  // The announced length must not exceed the bytes held, and the reader below is bounded to that
  // length.
  if (ParseHeader(pdu, &header) || header.fragmentLength > pdu.size())
    return kErrorRpcProtocolError;
  if (header.type == PduType::BindNak) return kErrorRpcServerUnavailable;
  if (header.type != PduType::BindAck) return kErrorRpcProtocolError;
  NdrReader in(pdu.subspan(0, header.fragmentLength));
  in.Bytes(kHeaderSize);
  result->maxTransmit = in.U16();
  result->maxReceive = in.U16();
  in.U32();  // association group
  // The secondary address is a 16-bit length followed by that many bytes, then padding to 4 before
  // the result list.
  const std::uint16_t addressLength = in.U16();
  in.Bytes(addressLength);
  in.Align(4);
  const std::uint8_t results = in.U8();
  in.U8();
  in.U16();
  // Only the first result is read: acceptance 0 accepts the context and anything else counts as a
  // refused interface; the 20 bytes after the reason are that result's transfer syntax.
  const std::uint16_t acceptance = in.U16();
  in.U16();  // reason
  in.Bytes(20);
  if (!in.ok() || results < 1) return kErrorRpcProtocolError;
  if (acceptance != 0) return kErrorRpcUnknownInterface;
  // A server limit too small for the 24-byte request header plus 8 stub bytes would leave
  // BuildRequest no room for any stub, so 32 is the least accepted.
  if (result->maxTransmit < kRequestHeaderSize + 8) return kErrorRpcProtocolError;
  return kErrorSuccess;
}

std::vector<std::vector<std::uint8_t>> BuildRequest(std::uint32_t callId, std::uint16_t opnum,
                                                    std::span<const std::uint8_t> stub,
                                                    std::uint16_t maxFragment) {
  // Each fragment's stub part is a multiple of 8 bytes, so alignment carries over unbroken.
  const std::size_t room = (maxFragment - kRequestHeaderSize) & ~std::size_t{7};
  // With the default 4280, room is (4280 - 24) & ~7 = 4256 stub bytes per fragment, so a
  // 10000-byte stub is sent as 4256, 4256 and 1488.
  std::vector<std::vector<std::uint8_t>> fragments;
  std::size_t offset = 0;
  // A do-while, so an empty stub still yields one fragment carrying both the first and last flags.
  do {
    const std::size_t part = std::min(room, stub.size() - offset);
    std::uint8_t flags = 0;
    if (offset == 0) flags |= kFirstFragment;
    if (offset + part == stub.size()) flags |= kLastFragment;
    NdrWriter out;
    WriteHeader(out, PduType::Request, flags, callId);
    // The hint is the stub still to be sent from this fragment on, not the whole stub.
    out.U32(static_cast<std::uint32_t>(stub.size() - offset));  // allocation hint
    out.U16(0);                                                 // context id
    out.U16(opnum);
    out.Bytes(stub.subspan(offset, part));
    fragments.push_back(Finish(out));
    offset += part;
  } while (offset < stub.size());
  return fragments;
}

WinError ParseResponse(std::span<const std::uint8_t> pdu, std::vector<std::uint8_t>* stub) {
  PduHeader header;
  if (ParseHeader(pdu, &header) || header.fragmentLength > pdu.size())
    return kErrorRpcProtocolError;
  NdrReader in(pdu.subspan(0, header.fragmentLength));
  in.Bytes(kHeaderSize);
  in.U32();  // allocation hint
  in.U16();  // context id
  in.U8();   // cancel count
  in.U8();
  if (header.type == PduType::Fault) {
    const std::uint32_t status = in.U32();
    // A fault's status follows the same common fields as a response body; a truncated fault counts
    // as a protocol error.
    return in.ok() ? WinErrorFromFault(status) : kErrorRpcProtocolError;
  }
  if (header.type != PduType::Response || !in.ok()) return kErrorRpcProtocolError;
  const std::size_t body = kHeaderSize + 8;
  // Authentication trailer bytes are kept out of the stub, and a header claiming more of them than
  // the fragment holds is refused.
  if (header.authLength + body > header.fragmentLength) return kErrorRpcProtocolError;
  const std::size_t end = header.fragmentLength - header.authLength;
  // The stub part is appended rather than assigned, so RpcChannel can gather a multi-fragment
  // reply in one vector.
  stub->insert(stub->end(), pdu.begin() + body, pdu.begin() + end);
  return kErrorSuccess;
}

WinError WinErrorFromFault(std::uint32_t status) {
  switch (status) {
    case kFaultOperationRange:
      return kErrorRpcProcedureOutOfRange;
    case kFaultUnknownInterface:
      return kErrorRpcUnknownInterface;
    case kFaultProtocolError:
      return kErrorRpcProtocolError;
    case kFaultServerTooBusy:
      return kErrorRpcServerTooBusy;
    case kFaultContextMismatch:
      return kErrorInvalidHandle;
    // Any other nonzero status below 0x10000 is passed through as a Windows code; zero and larger
    // unknown statuses become kErrorRpcCallFailed.
    default:
      // Servers fault with Windows codes too (access denied, bad stub data).
      return status != 0 && status < 0x10000 ? status : kErrorRpcCallFailed;
  }
}

}  // namespace lw::platform::smb::rpc
