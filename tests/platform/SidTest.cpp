#include <gtest/gtest.h>

#include "platform/api/Security.h"

namespace lw::platform {
namespace {

TEST(SidTest, ParsesFormatsAndRoundTripsBinary) {
  for (const char* text :
       {"S-1-5-18", "S-1-5-32-544", "S-1-5-21-1004336348-1177238915-682003330-1003", "S-1-1-0"}) {
    auto sid = Sid::Parse(text);
    ASSERT_TRUE(sid) << text;
    EXPECT_EQ(sid->ToString(), text);
    EXPECT_EQ(Sid::FromBytes(sid->ToBytes()), sid);
  }
  const auto bytes = Sid::Parse("S-1-5-32-544")->ToBytes();
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0}));
}

TEST(SidTest, RejectsMalformed) {
  for (const char* text :
       {"", "S-", "S-1", "S-1-5", "X-1-5-18", "S-1-5-x", "S-1-5--18", "S-2-5-18", "S-1-5-18-"}) {
    EXPECT_FALSE(Sid::Parse(text)) << text;
  }
  EXPECT_FALSE(Sid::FromBytes({1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0}));
}

}  // namespace
}  // namespace lw::platform
