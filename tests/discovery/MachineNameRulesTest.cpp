/*
 * Tests the machine-name rules. CheckMachineName trims a typed name and either returns it or
 * refuses it with a reason. ParseDottedAddress reads a dotted IPv4 address into one number.
 */
#include <gtest/gtest.h>

#include "discovery/machines/MachineNameRules.h"

namespace lw::discovery {
namespace {

TEST(MachineNameRulesTest, NamesAreTrimmedAndCheckedBeforeUse) {
  struct Case {
    const char* text;
    const char* name;  // nullptr: refused
    const char* why;
  };
  const Case cases[] = {
      {"PC01", "PC01", ""},
      {"  pc01\t", "pc01", ""},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", ""},  // 15 characters
      {"ABCDEFGHIJKLMNOP", nullptr, "longer than 15"},
      {"10.0.0.1", "10.0.0.1", ""},                  // an address stays an address
      {" 192.168.100.200 ", "192.168.100.200", ""},  // longer than 15 with blanks, still fine
      {"10.0.0.256", nullptr, "not a valid IPv4"},
      {"", nullptr, "empty"},
      {"   ", nullptr, "empty"},
      {"PC 01", nullptr, "blank"},
      {"PC\x01", nullptr, "blank"},
      {"..\\C$", nullptr, "character \\"},
      {"A/B", nullptr, "character /"},
      {"C:", nullptr, "character :"},
      {"PC*", nullptr, "character *"},
      {"PC?", nullptr, "character ?"},
      {"\"PC\"", nullptr, "character \""},
      {"<PC>", nullptr, "character <"},
      {"PC|X", nullptr, "character |"},
      {"\\\\PC01", nullptr, "character \\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CheckedMachineName checked = CheckMachineName(c.text);
    if (c.name) {
      EXPECT_TRUE(checked.ok()) << checked.error;
      EXPECT_EQ(checked.name, c.name);
    } else {
      EXPECT_FALSE(checked.ok());
      EXPECT_TRUE(checked.name.empty());
      EXPECT_NE(checked.error.find(c.why), std::string::npos) << checked.error;
    }
  }
}

TEST(MachineNameRulesTest, DottedAddressesAreFourDecimalOctets) {
  EXPECT_EQ(ParseDottedAddress("0.0.0.0"), 0u);
  EXPECT_EQ(ParseDottedAddress("255.255.255.255"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseDottedAddress("10.1.2.3"), 0x0A010203u);
  for (const char* bad : {"10.1.2", "10.1.2.3.4", "10.1.2.256", "10.1.2.0003", "0x0A.1.2.3",
                          "10..2.3", "10.1.2.3 ", "-1.1.2.3", ""})
    EXPECT_FALSE(ParseDottedAddress(bad)) << bad;
}

}  // namespace
}  // namespace lw::discovery
