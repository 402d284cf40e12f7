#include <gtest/gtest.h>

#include "discovery/InetAddress.h"
#include "discovery/Ping.h"
#include "discovery/WindowsSockets.h"
#include "platform/api/WinError.h"

namespace lw::discovery {
namespace {

TEST(IcmpStatusTextTest, EveryStatusHasItsTextAndAnyOtherCodeItsNumber) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "No error"},
      {11001, "Buffer too small"},
      {11002, "Destination network unreachable"},
      {11003, "Destination host unreachable"},
      {11004, "Destination protocol unreachable"},
      {11005, "Destination port unreachable"},
      {11006, "No resources"},
      {11007, "Bad option"},
      {11008, "Hardware error"},
      {11009, "Packet too big"},
      {11010, "Request timed out"},
      {11011, "Bad request"},
      {11012, "Bad route"},
      {11013, "TTL expired in transit"},
      {11014, "TTL expired in reassembly"},
      {11015, "Parameter problem"},
      {11016, "Source quench"},
      {11017, "Option too big"},
      {11018, "Bad Destination"},
      {11019, "Address deleted"},
      {11020, "Spec MTU change"},
      {11021, "MTU change"},
      {11050, "General failure"},
      {11255, "Pending"},
      {5, "ICMP error #5"},
      {11000, "ICMP error #11000"},
      {11022, "ICMP error #11022"},
      {11049, "ICMP error #11049"},
      {11254, "ICMP error #11254"},
      {0xE0020001, "ICMP error #-536739839"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(IcmpStatusText(code), text) << code;
}

TEST(IcmpStatusTextTest, WithoutCodeTheThreadsLastErrorIsTaken) {
  platform::SetThreadLastError(11010);
  EXPECT_EQ(IcmpStatusText(), "Request timed out");
  platform::SetThreadLastError(42);
  EXPECT_EQ(IcmpStatusText(), "ICMP error #42");
}

TEST(WinsockStartupTextTest, KnownStartupFailuresHaveTextsAndOthersNone) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {10014, "The lpWSAData is not a valid pointer."},
      {10036, "A blocking Windows Sockets 1.1 operation is in progress."},
      {10067,
       "Limit on the number of tasks supported by the Windows Sockets implementation has been "
       "reached."},
      {10091,
       "Indicates that the underlying network subsystem is not ready for network "
       "communication."},
      {10092,
       "The version of Windows Sockets support requested is not provided by this particular "
       "Windows Sockets implementation."},
      {0, ""},
      {10093, ""},
      {11001, ""},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(WinsockStartupText(code), text) << code;
}

TEST(InetAddressTest, ReadsWhatInetAddrReads) {
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"10.20.0.11", 0x0A14000B},
      {"0.0.0.0", 0},
      {"255.255.255.254", 0xFFFFFFFE},
      {"10.1", 0x0A000001},               // the last part fills three bytes
      {"10.1.258", 0x0A010102},           // ... or two
      {"167772161", 0x0A000001},          // one part is the whole address
      {"0x0A.010.0.1", 0x0A080001},       // hexadecimal and octal parts
      {"255.255.255.255", std::nullopt},  // inet_addr's failure value
      {"", std::nullopt},
      {"XP01", std::nullopt},
      {"10.20.0.", std::nullopt},
      {".10.20.0", std::nullopt},
      {"10.20.0.11.5", std::nullopt},
      {"256.1.1.1", std::nullopt},
      {"10.1.65536", std::nullopt},
      {"08.1.1.1", std::nullopt},
      {"\\\\10.20.0.11", std::nullopt},
      {"4294967296", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ParseInetAddress(text), expected) << '"' << text << '"';
}

TEST(InetAddressTest, FormatsDottedDecimal) {
  EXPECT_EQ(FormatInetAddress(0x0A14000B), "10.20.0.11");
  EXPECT_EQ(FormatInetAddress(0xFFFFFFFF), "255.255.255.255");
  EXPECT_EQ(FormatInetAddress(0), "0.0.0.0");
}

}  // namespace
}  // namespace lw::discovery
