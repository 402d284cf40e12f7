/*
 * Checks how a machine argument is split into domain and machine, with the default domain filling
 * in when none is given, and how an IPv4 range is walked address by address; bad input throws
 * UsageError.
 */
#include "app/cli/MachineNames.h"

#include <gtest/gtest.h>

#include "app/cli/CliContext.h"

namespace lw::app::cli {
namespace {

TEST(MachineNamesTest, MachineArgumentsTakeTheirDomainOrTheDefault) {
  struct Case {
    const char* text;
    QueuedMachine expected;
  };
  // Only the first backslash splits the text, so "CORP\a\b" keeps "a\b" as the machine name. An
  // argument with no backslash, such as a bare name or an address, gets kDefaultDomain.
  const Case cases[] = {
      {R"(CORP\XP01)", {"CORP", "XP01"}},
      {"XP01", {"DOMAIN", "XP01"}},
      {"10.20.0.11", {"DOMAIN", "10.20.0.11"}},
      {R"(CORP\a\b)", {"CORP", R"(a\b)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseMachineArgument(c.text, kDefaultDomain), c.expected) << c.text;
  for (const char* bad : {"", R"(CORP\)", R"(\XP01)"})
    EXPECT_THROW(ParseMachineArgument(bad, kDefaultDomain), UsageError) << bad;
}

TEST(MachineNamesTest, RangeWalksEveryAddressWithCarry) {
  EXPECT_EQ(WalkIpv4Range("10.0.0.254", "10.0.1.1"),
            (std::vector<std::string>{"10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1"}));
  // The top two addresses of the whole space still walk to exactly two entries.
  EXPECT_EQ(WalkIpv4Range("255.255.255.254", "255.255.255.255").size(), 2u);
  // Reversed: refused with its reason, not an empty walk that looks like success.
  EXPECT_THROW(WalkIpv4Range("10.0.0.2", "10.0.0.1"), UsageError);
  for (const char* bad : {"10.0.0", "10.0.0.256", "1.2.3.4.5", "1.2.3.0004", "a.b.c.d"})
    EXPECT_THROW(WalkIpv4Range(bad, "10.0.0.1"), UsageError) << bad;
  // A span this wide is refused as a whole; the walk does not return part of it.
  EXPECT_THROW(WalkIpv4Range("10.0.0.0", "10.2.0.0"), UsageError);
}

}  // namespace
}  // namespace lw::app::cli
