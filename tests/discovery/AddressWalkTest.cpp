#include <gtest/gtest.h>

#include <map>

#include "discovery/InetAddress.h"
#include "discovery/machines/MachineNameRules.h"
#include "discovery/ranges/AddressWalk.h"

namespace lw::discovery {
namespace {

/// Reverse lookups from a map; remembers every address asked and the library's starts.
class MapResolver : public platform::Resolver {
 public:
  std::map<std::uint32_t, std::string> names;
  std::vector<std::string> asked;
  platform::WinError startupError = platform::kErrorSuccess;
  int started = 0;
  int cleaned = 0;

  platform::WinError Startup(std::uint16_t) override {
    if (startupError == platform::kErrorSuccess) ++started;
    return startupError;
  }
  platform::WinError Cleanup() override {
    ++cleaned;
    return platform::kErrorSuccess;
  }
  platform::WinError NameToAddress(const std::string&, std::uint32_t*) override {
    return platform::kWsaHostNotFound;
  }
  platform::WinError AddressToName(std::uint32_t address, std::string* name) override {
    asked.push_back(FormatInetAddress(address));
    const auto found = names.find(address);
    if (found == names.end()) return platform::kWsaHostNotFound;
    *name = found->second;
    return platform::kErrorSuccess;
  }
};

std::vector<std::string> Walk(std::string_view from, std::string_view to) {
  std::vector<std::string> texts;
  for (const std::uint32_t address : OctetWalk(from, to))
    texts.push_back(FormatInetAddress(address));
  return texts;
}

TEST(AddressWalkTest, EachOctetRunsOnItsOwn) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Walk("192.168.1.1", "192.168.1.1"), V{"192.168.1.1"});
  EXPECT_EQ(Walk("10.0.1.250", "10.0.2.5"), V{});  // 250 is above 5
  EXPECT_EQ(Walk("10.0.1.10", "10.0.2.12"),
            (V{"10.0.1.10", "10.0.1.11", "10.0.1.12", "10.0.2.10", "10.0.2.11", "10.0.2.12"}));
  EXPECT_EQ(Walk("10.0.0.254", "10.0.0.255"), (V{"10.0.0.254", "10.0.0.255"}));
  EXPECT_EQ(Walk("1.2.3.4", "1.2.3.300"), V{});
}

TEST(AddressWalkTest, RangeIsCheckedBeforeAnythingHappens) {
  struct Case {
    const char* from;
    const char* to;
    const char* problem;  // "" for a good range
  };
  const Case cases[] = {
      {"10.0.0.1", "10.0.0.1", ""},
      {"10.0.0.1", "10.0.3.9", ""},
      {"10.0.0.256", "10.0.0.9", "\"10.0.0.256\" is not a valid IPv4 address"},
      {"10.0.0.1", "10.0.0", "\"10.0.0\" is not a valid IPv4 address"},
      {"10.0.0.9", "10.0.0.1", "octet 4 runs from 9 down to 1"},
      {"10.0.1.250", "10.0.2.5", "octet 4 runs from 250 down to 5"},
      {"11.0.0.0", "10.255.255.255", "octet 1 runs from 11 down to 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " - " + c.to);
    const std::string problem = CheckAddressRange(c.from, c.to);
    if (*c.problem == 0)
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(AddressWalkTest, IgnoreListRefusesRepeatsAndBadAddresses) {
  std::vector<std::string> ignored;
  EXPECT_EQ(AddIgnoredAddress(ignored, "10.0.0.5"), "");
  EXPECT_EQ(AddIgnoredAddress(ignored, "10.0.0.5"), "Dulicate IP Addresses not allowed");
  EXPECT_NE(AddIgnoredAddress(ignored, "10.0.0.500"), "");
  EXPECT_EQ(ignored, std::vector<std::string>{"10.0.0.5"});
}

TEST(AddressWalkTest, ReverseNamesKeepTheirFirstLabelUpperCased) {
  EXPECT_EQ(MachineNameFromHostName("pc01.corp.example.com"), "PC01");
  EXPECT_EQ(MachineNameFromHostName("Desk-7"), "DESK-7");
  EXPECT_EQ(MachineNameFromHostName(""), "");
}

TEST(AddressWalkTest, FindsNamesSkippingIgnoredAddresses) {
  MapResolver resolver;
  resolver.names = {{0x0A000001, "pc01.corp.local"},
                    {0x0A000002, "pc02"},
                    {0x0A000003, "PC01"},           // a second address of PC01
                    {0x0A000004, "bad name.corp"},  // not a machine name
                    {0x0A000005, "a-very-long-machine-name"}};
  auto shared = std::shared_ptr<platform::Resolver>(&resolver, [](platform::Resolver*) {});
  platform::Platform platform;
  platform.resolver = shared;
  std::vector<std::string> reported;
  const AddressWalkResult result =
      FindMachinesInRange(platform, "10.0.0.1", "10.0.0.6", {"10.0.0.2"}, {},
                          [&](std::string_view address) { reported.emplace_back(address); });
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(resolver.asked,
            (std::vector<std::string>{"10.0.0.1", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"}));
  EXPECT_EQ(reported, resolver.asked);
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].machine, "PC01");
  EXPECT_EQ(result.found[0].address, "10.0.0.1");
  // What is left out is told, with the address and the name it gave.
  ASSERT_EQ(result.refused.size(), 2u);
  EXPECT_EQ(result.refused[0].rfind("10.0.0.4 (bad name.corp): ", 0), 0u) << result.refused[0];
  EXPECT_EQ(result.refused[1].rfind("10.0.0.5 (a-very-long-machine-name): ", 0), 0u)
      << result.refused[1];
  EXPECT_NE(result.refused[1].find("A-VERY-LONG-MACHINE-NAME"), std::string::npos);
  EXPECT_EQ(LeftOutNamesText(result.refused), "Left out 2 name(s) that are not machine names: " +
                                                  result.refused[0] + "; " + result.refused[1]);
  EXPECT_EQ(LeftOutNamesText({}), "");
  EXPECT_EQ(resolver.started, 1);
  EXPECT_EQ(resolver.cleaned, 1);
}

TEST(AddressWalkTest, BadRangeLooksNothingUpAndAStopEndsTheWalk) {
  MapResolver resolver;
  auto shared = std::shared_ptr<platform::Resolver>(&resolver, [](platform::Resolver*) {});
  platform::Platform platform;
  platform.resolver = shared;

  const AddressWalkResult bad = FindMachinesInRange(platform, "10.0.0.300", "10.0.0.1", {});
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("10.0.0.300"), std::string::npos);
  EXPECT_TRUE(resolver.asked.empty());
  EXPECT_EQ(resolver.started, 0);

  std::stop_source stop;
  const AddressWalkResult stopped = FindMachinesInRange(
      platform, "10.0.0.1", "10.0.0.9", {}, stop.get_token(), [&](std::string_view address) {
        if (address == "10.0.0.3") stop.request_stop();
      });
  EXPECT_TRUE(stopped.ok);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.addressesLookedUp, 3u);
  EXPECT_EQ(resolver.cleaned, 1);
}

}  // namespace
}  // namespace lw::discovery
