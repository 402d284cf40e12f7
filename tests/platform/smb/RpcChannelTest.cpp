#include "platform/smb/rpc/RpcChannel.h"

#include <gtest/gtest.h>

#include "tests/platform/smb/ScriptedPipe.h"

namespace lw::platform::smb::rpc {
namespace {

using namespace test;
using Fixture = ScriptedChannel;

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
