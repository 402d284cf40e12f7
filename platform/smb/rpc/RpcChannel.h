#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/api/WinError.h"
#include "platform/smb/rpc/RpcPdu.h"

namespace lw::platform::smb::rpc {

/// A byte pipe to a server: a named pipe opened over SMB, or a test's script.
class PipeTransport {
 public:
  virtual ~PipeTransport() = default;
  virtual WinError Write(std::span<const std::uint8_t> bytes) = 0;
  /// Fills `buffer` exactly from the pipe's current message.
  virtual WinError Read(std::span<std::uint8_t> buffer) = 0;
};

/// One bound interface on a pipe: calls go out as request fragments, answers come back as
/// response fragments read one by one, each as its 16-byte header and then exactly the rest of
/// its length (a read asking for more than the server has sent would wait for the time-out).
/// After a broken exchange the channel refuses every further call.
class RpcChannel {
 public:
  explicit RpcChannel(std::unique_ptr<PipeTransport> transport);

  /// Binds the pipe to `interface`; the fragment sizes the server answers are kept.
  WinError Bind(const SyntaxId& interface, std::uint16_t maxReceive = kDefaultFragmentSize);
  /// Calls operation `opnum` with the request's stub; the response's stub is in `response`, a
  /// fault comes back as its Windows code.
  WinError Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                std::vector<std::uint8_t>* response);

  /// True after an exchange that left the pipe out of step: every call is refused.
  bool broken() const { return broken_; }
  /// Fragments of the last response (a measure for the tests and the wire cost).
  std::size_t lastResponseFragments() const { return lastResponseFragments_; }
  /// Writes and reads the pipe saw since the channel was made: each is one SMB request.
  std::size_t writes() const { return writes_; }
  std::size_t reads() const { return reads_; }

 private:
  WinError ReadFragment(std::vector<std::uint8_t>* pdu, PduHeader* header);
  WinError Broken(WinError error);

  std::unique_ptr<PipeTransport> transport_;
  std::uint32_t nextCallId_ = 1;
  std::uint16_t maxTransmit_ = kDefaultFragmentSize;
  bool bound_ = false;
  bool broken_ = false;
  std::size_t lastResponseFragments_ = 0;
  std::size_t writes_ = 0;
  std::size_t reads_ = 0;
};

}  // namespace lw::platform::smb::rpc
