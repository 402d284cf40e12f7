#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/smb/rpc/RpcChannel.h"

// A pipe whose server side is a script of answers, and the packets such a server sends, for the
// RPC layer's tests on byte fixtures.
namespace lw::platform::smb::rpc::test {

using Bytes = std::vector<std::uint8_t>;

// A server's side of a pipe from a script: each message it answers, and every read and write
// the channel made, so a test sees that no read asks for more than the fragment holds.
struct ScriptedPipe final : PipeTransport {
  std::deque<Bytes>* answers;
  std::vector<Bytes>* written;
  std::vector<std::size_t>* readSizes;
  Bytes current;
  std::size_t position = 0;

  WinError Write(std::span<const std::uint8_t> bytes) override {
    written->emplace_back(bytes.begin(), bytes.end());
    return kErrorSuccess;
  }
  WinError Read(std::span<std::uint8_t> buffer) override {
    readSizes->push_back(buffer.size());
    if (position == current.size()) {
      if (answers->empty()) return kErrorWaitTimeout;  // a real pipe would wait for its time-out
      current = answers->front();
      answers->pop_front();
      position = 0;
    }
    if (buffer.size() > current.size() - position) return kErrorWaitTimeout;
    std::copy_n(current.begin() + static_cast<std::ptrdiff_t>(position), buffer.size(),
                buffer.begin());
    position += buffer.size();
    return kErrorSuccess;
  }
};

inline Bytes Pdu(std::uint8_t type, std::uint8_t flags, std::uint32_t callId, const Bytes& body) {
  Bytes pdu = {5, 0, type, flags, 0x10, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(callId),
               0, 0, 0};
  pdu.insert(pdu.end(), body.begin(), body.end());
  pdu[8] = static_cast<std::uint8_t>(pdu.size());
  pdu[9] = static_cast<std::uint8_t>(pdu.size() >> 8);
  return pdu;
}

inline Bytes BindAck(std::uint32_t callId) {
  Bytes body = {0xB8, 0x10, 0xB8, 0x10, 1, 0, 0, 0, 2, 0, '1', 0, 1, 0, 0, 0, 0, 0, 0, 0};
  body.resize(body.size() + 20);
  return Pdu(12, 3, callId, body);
}

inline Bytes Response(std::uint8_t flags, std::uint32_t callId, const Bytes& stub) {
  Bytes body = {0, 0, 0, 0, 0, 0, 0, 0};
  body.insert(body.end(), stub.begin(), stub.end());
  return Pdu(2, flags, callId, body);
}

inline Bytes Fault(std::uint32_t callId, std::uint32_t status) {
  return Pdu(3, 3, callId,
             {0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(status),
              static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status >> 16),
              static_cast<std::uint8_t>(status >> 24), 0, 0, 0, 0});
}

struct ScriptedChannel {
  std::deque<Bytes> answers;
  std::vector<Bytes> written;
  std::vector<std::size_t> readSizes;
  RpcChannel channel;

  explicit ScriptedChannel(std::deque<Bytes> script)
      : answers(std::move(script)), channel(Make(this)) {}
  static std::unique_ptr<PipeTransport> Make(ScriptedChannel* self) {
    auto pipe = std::make_unique<ScriptedPipe>();
    pipe->answers = &self->answers;
    pipe->written = &self->written;
    pipe->readSizes = &self->readSizes;
    return pipe;
  }
};

}  // namespace lw::platform::smb::rpc::test
