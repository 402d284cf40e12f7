/*
 * Drives one DCE/RPC conversation over a PipeTransport. Bind must succeed before Call will send
 * anything. Call splits the stub into request fragments with BuildRequest and gathers the response
 * stub fragment by fragment. Each fragment is read in two transport reads: the fixed header, then
 * exactly the length it announces. Any transport error or out-of-step packet goes through Broken,
 * which latches the channel so that later Bind and Call calls return kErrorRpcCallFailed. Call ids
 * increase across binds and calls, and the server must echo each one.
 */
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb::rpc {
namespace {

// No answer of the interfaces the backend calls comes near this; a server that sends more is
// not believed.
constexpr std::size_t kMaxResponseStub = 16 * 1024 * 1024;

}  // namespace

RpcChannel::RpcChannel(std::unique_ptr<PipeTransport> transport)
    : transport_(std::move(transport)) {}

// Returns the error it was given, so callers can write return Broken(error).
WinError RpcChannel::Broken(WinError error) {
  broken_ = true;
  return error;
}

WinError RpcChannel::ReadFragment(std::vector<std::uint8_t>* pdu, PduHeader* header) {
  // The buffer starts at header size so that the first read takes exactly the header and nothing
  // beyond it.
  pdu->assign(kHeaderSize, 0);
  ++reads_;
  if (WinError error = transport_->Read(*pdu)) return Broken(error);
  if (ParseHeader(*pdu, header)) return Broken(kErrorRpcProtocolError);
  // ParseHeader has ensured the length is at least the header size, so the resize keeps the
  // header, and the second read fills only the rest.
  pdu->resize(header->fragmentLength);
  if (header->fragmentLength > kHeaderSize) {
    ++reads_;
    if (WinError error = transport_->Read(std::span(*pdu).subspan(kHeaderSize))) {
      return Broken(error);
    }
  }
  return kErrorSuccess;
}

WinError RpcChannel::Bind(const SyntaxId& interface, std::uint16_t maxReceive) {
  if (broken_) return kErrorRpcCallFailed;
  const std::uint32_t callId = nextCallId_++;
  ++writes_;
  if (WinError error = transport_->Write(BuildBind(callId, interface, maxReceive, maxReceive))) {
    return Broken(error);
  }
  std::vector<std::uint8_t> pdu;
  PduHeader header;
  if (WinError error = ReadFragment(&pdu, &header)) return error;
  if (header.callId != callId) return Broken(kErrorRpcProtocolError);
  BindResult result;
  if (WinError error = ParseBindAnswer(pdu, &result)) return Broken(error);
  // Outgoing fragments use the smaller of the server's limit and our own: a server answering 5840
  // to a request of 4280 gives 4280.
  maxTransmit_ = std::min<std::uint16_t>(result.maxTransmit, maxReceive);
  bound_ = true;
  return kErrorSuccess;
}

WinError RpcChannel::Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                          std::vector<std::uint8_t>* response) {
  response->clear();
  // Reset first, so a refused call reports zero fragments.
  lastResponseFragments_ = 0;
  if (broken_ || !bound_) return kErrorRpcCallFailed;
  const std::uint32_t callId = nextCallId_++;
  for (const std::vector<std::uint8_t>& fragment :
       BuildRequest(callId, opnum, stub, maxTransmit_)) {
    ++writes_;
    if (WinError error = transport_->Write(fragment)) return Broken(error);
  }
  while (true) {
    std::vector<std::uint8_t> pdu;
    PduHeader header;
    if (WinError error = ReadFragment(&pdu, &header)) return error;
    ++lastResponseFragments_;
    if (header.callId != callId) return Broken(kErrorRpcProtocolError);
    // The first fragment of a reply must carry the first-fragment flag; otherwise the pipe holds
    // the tail of some other exchange.
    if (lastResponseFragments_ == 1 && !(header.flags & kFirstFragment)) {
      return Broken(kErrorRpcProtocolError);
    }
    if (WinError error = ParseResponse(pdu, response)) {
      response->clear();
      // A fault ends the call, not the channel; anything else leaves the pipe out of step.
      if (header.type == PduType::Fault && (header.flags & kLastFragment)) return error;
      return Broken(error);
    }
    // The size is checked after each append, so an oversized or endless reply stops once it passes
    // the cap.
    if (response->size() > kMaxResponseStub) return Broken(kErrorRpcProtocolError);
    // Without the last-fragment flag, the loop reads the next fragment and appends its stub.
    if (header.flags & kLastFragment) return kErrorSuccess;
  }
}

}  // namespace lw::platform::smb::rpc
