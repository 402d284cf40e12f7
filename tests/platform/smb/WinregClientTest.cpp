/*
 * Tests the winreg RPC client and the NT-status mapping against scripted replies, with no network.
 * Each test scripts a bind acknowledgement followed by responses, binds the channel to the winreg
 * interface and only then issues calls, so the scripted answers are consumed in that order; the
 * scripted channel records what the client wrote so the requests can be inspected.
 */
#include "platform/smb/rpc/Winreg.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/smb/rpc/Lsa.h"
#include "tests/platform/smb/ScriptedPipe.h"

namespace lw::platform::smb::rpc {
namespace {

using test::Bytes;
using test::ScriptedChannel;

// A QueryValue answer: type, the data as a varying array in room of `room` bytes, the size the
// value needs, its length and the status.
Bytes QueryValueAnswer(std::uint32_t type, const Bytes& data, std::uint32_t room,
                       std::uint32_t needed, WinError status) {
  // Lays the reply out in the order the client decodes it: each pointer marker is followed by its
  // value, and the data is sent as room, offset 0 and its actual length, then the bytes.
  NdrWriter out;
  out.Pointer(true);
  out.U32(type);
  out.Pointer(true);
  out.U32(room);
  out.U32(0);
  out.U32(static_cast<std::uint32_t>(data.size()));
  out.Bytes(data);
  // Realigns to 4 after the raw bytes; without it the fields that follow would be misplaced
  // whenever the data length is not a multiple of 4.
  out.Align(4);
  out.Pointer(true);
  out.U32(needed);
  out.Pointer(true);
  out.U32(static_cast<std::uint32_t>(data.size()));
  out.U32(status);
  return out.bytes();
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

TEST(WinregClientTest, AValueLargerThanTheFirstRoomIsAskedForOnceMoreWithRoomEnough) {
  // 10000 bytes exceed the first room of 4096, so the first scripted answer is MoreData with no
  // data and a needed size of 10000.
  Bytes large(10000, 0x41);
  ScriptedChannel f({test::BindAck(1),
                     test::Response(3, 2, QueryValueAnswer(3, {}, 4096, 10000, kErrorMoreData)),
                     test::Response(3, 3, QueryValueAnswer(3, large, 10000, 10000, 0))});
  ASSERT_EQ(f.channel.Bind(WinregInterface()), kErrorSuccess);
  WinregClient winreg(f.channel);
  std::uint32_t type = 0;
  Bytes data;
  ASSERT_EQ(winreg.QueryValue(ContextHandle{}, "Big", &type, &data), kErrorSuccess);
  EXPECT_EQ(type, 3u);
  EXPECT_EQ(data, large);
  ASSERT_EQ(f.written.size(), 3u);                          // the bind and two requests
  // 10000 is 0x2710, which little-endian is 10 27 00 00; finding it in the second request shows
  // the retry asked for exactly the size the server named.
  EXPECT_TRUE(Contains(f.written[2], {0x10, 0x27, 0, 0}));  // room for 10000 bytes
}

TEST(WinregClientTest, AnAnswerThatDoesNotDecodeIsBadStubDataNotAValue) {
  // Both answers must fail as bad stub data: the first is only four bytes, the second claims 8
  // bytes of data in a room of 4.
  const Bytes cases[] = {
      {1, 0, 0, 0},  // cut short
      // data announced longer than its room
      QueryValueAnswer(1, Bytes(8, 'a'), 4, 8, 0),
  };
  for (const Bytes& answer : cases) {
    // A fresh scripted channel per case, since each scripted answer is consumed once.
    ScriptedChannel f({test::BindAck(1), test::Response(3, 2, answer)});
    ASSERT_EQ(f.channel.Bind(WinregInterface()), kErrorSuccess);
    std::uint32_t type = 0;
    Bytes data;
    EXPECT_EQ(WinregClient(f.channel).QueryValue(ContextHandle{}, "x", &type, &data),
              kErrorRpcBadStubData);
  }
}

TEST(WinregClientTest, LsaStatusesBecomeTheCodesWindowsReports) {
  // Two different statuses map to kErrorNoneMapped, so the mapping is not one-to-one; the hex
  // stream prints the status of any row that fails.
  const std::pair<std::uint32_t, WinError> cases[] = {
      {0, kErrorSuccess},
      {0xC0000022, kErrorAccessDenied},
      {0xC0000073, kErrorNoneMapped},
      {0x00000107, kErrorNoneMapped},
      {0xC0000078, kErrorInvalidSid},
      {0xC00000DF, kErrorNoSuchDomain},
      {0xC0000008, kErrorInvalidHandle},
      {0xC0000001, kErrorGenFailure},
  };
  for (const auto& [status, expected] : cases)
    EXPECT_EQ(WinErrorFromNtStatus(status), expected) << std::hex << status;
}

}  // namespace
}  // namespace lw::platform::smb::rpc
