#include "platform/smb/rpc/Ndr.h"

#include <gtest/gtest.h>

namespace lw::platform::smb::rpc {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(NdrTest, ScalarsAreAlignedFromTheStubsStart) {
  NdrWriter out;
  out.U8(0xAA);
  out.U16(0x0102);
  out.U32(0x03040506);
  out.U8(0xBB);
  out.U64(0x0708090A0B0C0D0Eull);
  EXPECT_EQ(out.bytes(), (Bytes{0xAA, 0, 0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0xBB, 0,    0,   0, 0,
                                0,    0, 0,    0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x07}));
  NdrReader in(out.bytes());
  EXPECT_EQ(in.U8(), 0xAA);
  EXPECT_EQ(in.U16(), 0x0102);
  EXPECT_EQ(in.U32(), 0x03040506u);
  EXPECT_EQ(in.U8(), 0xBB);
  EXPECT_EQ(in.U64(), 0x0708090A0B0C0D0Eull);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.remaining(), 0u);
}

// A registry key name as OpenKey sends it: lengths in bytes with the terminating NUL, a unique
// pointer, then the conformant varying array.
TEST(NdrTest, CountedStringsCarryTheirBufferRightAfterThemselves) {
  NdrWriter out;
  out.CountedString("Run", true);
  EXPECT_EQ(out.bytes(), (Bytes{8, 0, 8, 0, 0x00, 0x00, 0x02, 0x00, 4,   0, 0,   0, 0, 0,
                                0, 0, 4, 0, 0,    0,    'R',  0,    'u', 0, 'n', 0, 0, 0}));
  NdrReader in(out.bytes());
  EXPECT_EQ(in.CountedString(), "Run");
  EXPECT_TRUE(in.ok());

  NdrWriter second;
  second.Pointer(true);
  second.Pointer(false);
  second.Pointer(true);
  EXPECT_EQ(second.bytes(), (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 4, 0, 2, 0}));
}

TEST(NdrTest, TextOutsideAsciiTravelsAsUtf16) {
  NdrWriter out;
  out.WideString(
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC",
      true);
  NdrReader in(out.bytes());
  EXPECT_EQ(in.WideString(),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC");
  EXPECT_TRUE(in.ok());
}

// A server's counts are not believed beyond the bytes it sent.
TEST(NdrTest, ReadsPastTheEndOrImpossibleCountsFailTheReader) {
  const Bytes cases[] = {
      {1, 2, 3},                                                     // a U32 cut short
      {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},  // 2^31 units announced
      {4, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 'a', 0},                  // offset beyond the maximum
      {2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0},  // actual count beyond the maximum
  };
  for (const Bytes& bytes : cases) {
    NdrReader in(bytes);
    in.WideString();
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.U32(), 0u);  // and stays failed
  }
  const Bytes counted = {20, 0, 20, 0, 4, 0, 2, 0, 2,   0, 0, 0,
                         0,  0, 0,  0, 2, 0, 0, 0, 'a', 0, 0, 0};
  NdrReader in(counted);  // a length of 20 bytes over a 2-unit buffer
  in.CountedString();
  EXPECT_FALSE(in.ok());
}

}  // namespace
}  // namespace lw::platform::smb::rpc
