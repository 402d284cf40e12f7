#include "platform/smb/rpc/RpcChannel.h"

#include <gtest/gtest.h>

#include <deque>

namespace lw::platform::smb::rpc {
namespace {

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

Bytes Pdu(std::uint8_t type, std::uint8_t flags, std::uint32_t callId, const Bytes& body) {
  Bytes pdu = {5, 0, type, flags, 0x10, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(callId),
               0, 0, 0};
  pdu.insert(pdu.end(), body.begin(), body.end());
  pdu[8] = static_cast<std::uint8_t>(pdu.size());
  pdu[9] = static_cast<std::uint8_t>(pdu.size() >> 8);
  return pdu;
}

Bytes BindAck(std::uint32_t callId) {
  Bytes body = {0xB8, 0x10, 0xB8, 0x10, 1, 0, 0, 0, 2, 0, '1', 0, 1, 0, 0, 0, 0, 0, 0, 0};
  body.resize(body.size() + 20);
  return Pdu(12, 3, callId, body);
}

Bytes Response(std::uint8_t flags, std::uint32_t callId, const Bytes& stub) {
  Bytes body = {0, 0, 0, 0, 0, 0, 0, 0};
  body.insert(body.end(), stub.begin(), stub.end());
  return Pdu(2, flags, callId, body);
}

Bytes Fault(std::uint32_t callId, std::uint32_t status) {
  return Pdu(3, 3, callId,
             {0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(status),
              static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status >> 16),
              static_cast<std::uint8_t>(status >> 24), 0, 0, 0, 0});
}

struct Fixture {
  std::deque<Bytes> answers;
  std::vector<Bytes> written;
  std::vector<std::size_t> readSizes;
  RpcChannel channel;

  explicit Fixture(std::deque<Bytes> script) : answers(std::move(script)), channel(Make(this)) {}
  static std::unique_ptr<PipeTransport> Make(Fixture* self) {
    auto pipe = std::make_unique<ScriptedPipe>();
    pipe->answers = &self->answers;
    pipe->written = &self->written;
    pipe->readSizes = &self->readSizes;
    return pipe;
  }
};

const SyntaxId kInterface = SyntaxId::FromText("338cd001-2244-31f1-aaaa-900038001003", 1, 0);

TEST(RpcChannelTest, AFragmentedResponseIsReadFragmentByFragmentAndJoined) {
  Fixture f({BindAck(1), Response(kFirstFragment, 2, {1, 2, 3, 4, 5, 6, 7, 8}),
             Response(0, 2, {9, 10, 11, 12, 13, 14, 15, 16}),
             Response(kLastFragment, 2, {17, 18})});
  ASSERT_EQ(f.channel.Bind(kInterface), kErrorSuccess);
  Bytes response;
  ASSERT_EQ(f.channel.Call(17, Bytes{0xAB}, &response), kErrorSuccess);
  EXPECT_EQ(response, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(f.channel.lastResponseFragments(), 3u);
  // The header, then exactly the rest of each fragment: never a read the pipe cannot fill.
  EXPECT_EQ(f.readSizes, (std::vector<std::size_t>{16, 40, 16, 16, 16, 16, 16, 10}));
  EXPECT_EQ(f.written.size(), 2u);
  EXPECT_EQ(f.channel.writes(), 2u);
  EXPECT_EQ(f.channel.reads(), 8u);
}

TEST(RpcChannelTest, AFaultEndsTheCallWithItsCodeAndTheChannelGoesOn) {
  Fixture f({BindAck(1), Fault(2, 0x1C010002), Response(3, 3, {7, 0, 0, 0})});
  ASSERT_EQ(f.channel.Bind(kInterface), kErrorSuccess);
  Bytes response;
  EXPECT_EQ(f.channel.Call(99, {}, &response), kErrorRpcProcedureOutOfRange);
  EXPECT_TRUE(response.empty());
  ASSERT_EQ(f.channel.Call(5, {}, &response), kErrorSuccess);
  EXPECT_EQ(response, (Bytes{7, 0, 0, 0}));
}

TEST(RpcChannelTest, AnAnswerOutOfStepBreaksTheChannel) {
  struct Case {
    const char* what;
    Bytes answer;
  };
  const Case cases[] = {
      {"another call's answer", Response(3, 9, {1})},
      {"a middle fragment first", Response(kLastFragment, 2, {1})},
      {"not a response", BindAck(2)},
      {"not DCE/RPC", Bytes{4, 0, 2, 3, 0x10, 0, 0, 0, 16, 0, 0, 0, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({BindAck(1), c.answer, Response(3, 3, {1})});
    ASSERT_EQ(f.channel.Bind(kInterface), kErrorSuccess);
    Bytes response;
    EXPECT_EQ(f.channel.Call(5, {}, &response), kErrorRpcProtocolError);
    EXPECT_EQ(f.channel.Call(5, {}, &response), kErrorRpcCallFailed);  // no further I/O
  }
}

TEST(RpcChannelTest, ACallBeforeABindIsRefused) {
  Fixture f({});
  Bytes response;
  EXPECT_EQ(f.channel.Call(5, {}, &response), kErrorRpcCallFailed);
  EXPECT_TRUE(f.written.empty());
}

}  // namespace
}  // namespace lw::platform::smb::rpc
