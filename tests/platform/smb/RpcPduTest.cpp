#include "platform/smb/rpc/RpcPdu.h"

#include <gtest/gtest.h>

namespace lw::platform::smb::rpc {
namespace {

using Bytes = std::vector<std::uint8_t>;

const SyntaxId kWinreg = SyntaxId::FromText("338cd001-2244-31f1-aaaa-900038001003", 1, 0);

TEST(RpcPduTest, BindNamesTheInterfaceAndNdrInWireOrder) {
  const Bytes expected = {
      0x05, 0x00, 0x0B, 0x03, 0x10, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
      0x00,                                            // header: bind, first+last, 72 bytes, call 7
      0xB8, 0x10, 0xB8, 0x10, 0x00, 0x00, 0x00, 0x00,  // 4280/4280, new association group
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,  // one context, id 0, one transfer syntax
      0x01, 0xD0, 0x8C, 0x33, 0x44, 0x22, 0xF1, 0x31, 0xAA, 0xAA, 0x90, 0x00, 0x38, 0x00, 0x10,
      0x03, 0x01, 0x00, 0x00, 0x00,  // winreg 1.0
      0x04, 0x5D, 0x88, 0x8A, 0xEB, 0x1C, 0xC9, 0x11, 0x9F, 0xE8, 0x08, 0x00, 0x2B, 0x10, 0x48,
      0x60, 0x02, 0x00, 0x00, 0x00,  // NDR 2
  };
  EXPECT_EQ(BuildBind(7, kWinreg, 4280, 4280), expected);
}

Bytes BindAck(std::uint8_t type, std::uint16_t result) {
  Bytes pdu = {0x05, 0x00, type, 0x03, 0x10, 0x00, 0x00, 0x00, 0, 0, 0x00, 0x00, 0x01, 0, 0, 0,
               0xB8, 0x10, 0xB8, 0x10, 0x53, 0x53, 0x00, 0x00,
               // secondary address "\PIPE\winreg" with its NUL, padded to 4
               13, 0, '\\', 'P', 'I', 'P', 'E', '\\', 'w', 'i', 'n', 'r', 'e', 'g', 0, 0, 1, 0, 0,
               0, static_cast<std::uint8_t>(result), 0, static_cast<std::uint8_t>(result ? 1 : 0),
               0};
  const Bytes ndr = {0x04, 0x5D, 0x88, 0x8A, 0xEB, 0x1C, 0xC9, 0x11, 0x9F, 0xE8,
                     0x08, 0x00, 0x2B, 0x10, 0x48, 0x60, 0x02, 0x00, 0x00, 0x00};
  pdu.insert(pdu.end(), ndr.begin(), ndr.end());
  pdu[8] = static_cast<std::uint8_t>(pdu.size());
  return pdu;
}

TEST(RpcPduTest, BindAnswersGiveTheFragmentSizesOrWhyTheBindFailed) {
  BindResult result;
  EXPECT_EQ(ParseBindAnswer(BindAck(12, 0), &result), kErrorSuccess);
  EXPECT_EQ(result.maxTransmit, 4280);
  EXPECT_EQ(ParseBindAnswer(BindAck(12, 2), &result), kErrorRpcUnknownInterface);
  Bytes nak = {0x05, 0x00, 13, 0x03, 0x10, 0, 0, 0, 18, 0, 0, 0, 1, 0, 0, 0, 4, 0};
  EXPECT_EQ(ParseBindAnswer(nak, &result), kErrorRpcServerUnavailable);
  Bytes cut = BindAck(12, 0);
  cut.resize(40);
  cut[8] = 40;
  EXPECT_EQ(ParseBindAnswer(cut, &result), kErrorRpcProtocolError);
  Bytes notRpc = BindAck(12, 0);
  notRpc[0] = 4;
  EXPECT_EQ(ParseBindAnswer(notRpc, &result), kErrorRpcProtocolError);
}

TEST(RpcPduTest, LargeRequestsAreSplitIntoFragmentsThatKeepTheStubsAlignment) {
  Bytes stub(10000);
  for (std::size_t i = 0; i < stub.size(); ++i)
    stub[i] = static_cast<std::uint8_t>(i * 7);
  const auto fragments = BuildRequest(9, 22, stub, 4280);
  ASSERT_EQ(fragments.size(), 3u);
  Bytes joined;
  std::size_t left = stub.size();
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    PduHeader header;
    ASSERT_EQ(ParseHeader(fragments[i], &header), kErrorSuccess);
    EXPECT_LE(header.fragmentLength, 4280);
    EXPECT_EQ(header.fragmentLength, fragments[i].size());
    EXPECT_EQ(header.callId, 9u);
    EXPECT_EQ(header.flags & kFirstFragment, i == 0 ? kFirstFragment : 0);
    EXPECT_EQ(header.flags & kLastFragment, i == 2 ? kLastFragment : 0);
    EXPECT_EQ(fragments[i][16] | fragments[i][17] << 8, static_cast<int>(left & 0xFFFF));
    EXPECT_EQ(fragments[i][22], 22);  // opnum
    const std::size_t part = fragments[i].size() - 24;
    if (i < 2) {
      EXPECT_EQ(part % 8, 0u);
    }
    joined.insert(joined.end(), fragments[i].begin() + 24, fragments[i].end());
    left -= part;
  }
  EXPECT_EQ(joined, stub);
  EXPECT_EQ(BuildRequest(1, 5, {}, 4280).size(), 1u);  // an empty stub is still one request
}

TEST(RpcPduTest, FaultsBecomeTheCodesWindowsReports) {
  EXPECT_EQ(WinErrorFromFault(0x1C010002), kErrorRpcProcedureOutOfRange);
  EXPECT_EQ(WinErrorFromFault(0x1C010003), kErrorRpcUnknownInterface);
  EXPECT_EQ(WinErrorFromFault(0x1C01000B), kErrorRpcProtocolError);
  EXPECT_EQ(WinErrorFromFault(0x1C00001A), kErrorInvalidHandle);
  EXPECT_EQ(WinErrorFromFault(5), kErrorAccessDenied);
  EXPECT_EQ(WinErrorFromFault(0x6F7), kErrorRpcBadStubData);
  EXPECT_EQ(WinErrorFromFault(0xC0000001), kErrorRpcCallFailed);
  EXPECT_EQ(WinErrorFromFault(0), kErrorRpcCallFailed);
  EXPECT_EQ(WindowsErrorText(kErrorRpcProcedureOutOfRange),
            "The procedure number is out of range.");
}

}  // namespace
}  // namespace lw::platform::smb::rpc
