#include "adminlib/NetManagement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "adminlib/ErrorMessageException.h"
#include "adminlib/LastError.h"
#include "tests/adminlib/services/NetworkLabFixture.h"

namespace lw::adminlib::test {
namespace {

using NetManagementTest = NetworkLabFixture;

constexpr double kOneMillisecond = 1.0 / 86400000.0;

// 2024-03-10 and 2024-03-11 as days since 1899-12-30.
constexpr double kMarch10 = 45361;
constexpr double kMarch11 = 45362;

double TimeOfDay(int hours, int minutes, double seconds) {
  return ((hours * 60 + minutes) * 60 + seconds) / 86400.0;
}

TEST_F(NetManagementTest, MissingFunctionRaisesToTheCaller) {
  std::vector<std::string> groups;
  std::vector<TAdapterRecord> records;
  std::string text;
  double when = 0;
  struct Case {
    const char* function;
    std::function<void()> call;
  };
  const Case calls[] = {
      {"NetRemoteTOD", [&] { GetRemoteTimeOfDay(platform_, "XP01", when); }},
      {"NetGetDCName", [&] { GetDCName(platform_, "", text); }},
      {"NetUserGetGroups", [&] { GetUserGroups(platform_, "XP01", "jsmith", groups); }},
      {"NetUserGetLocalGroups", [&] { GetUserLocalGroups(platform_, "XP01", "jsmith", groups); }},
      {"NetWkstaTransportEnum", [&] { EnumTransports(platform_, "XP01", records); }},
      {"NetWkstaTransportEnum", [&] { GetMacAddress(platform_, "XP01", text, true); }},
  };
  for (const char* missing : {"own", "NetApiBufferFree"}) {
    for (const Case& c : calls) {
      SCOPED_TRACE(std::string(c.function) + " without " + missing);
      netApi_->missing = {std::string(missing) == "own" ? c.function : missing};
      lab_->ResetCounts();
      try {
        c.call();
        ADD_FAILURE() << "no exception";
      } catch (const EErrorMessageException& error) {
        EXPECT_STREQ(error.what(), "Cannot load library \"netapi32.dll\" or linked libraries");
      }
      EXPECT_EQ(lab_->TotalCounts()[platform::lab::Facility::NetApi], 0u);
    }
  }

  // The other functions go on working.
  netApi_->missing = {"NetRemoteTOD"};
  EXPECT_TRUE(GetDCName(platform_, "", text));
  EXPECT_EQ(EnumTransports(platform_, "XP01", records), 2);
}

TEST_F(NetManagementTest, NoNetworkManagementLibraryAtAll) {
  platform_.netApi.reset();
  double when = 0;
  EXPECT_THROW(GetRemoteTimeOfDay(platform_, "XP01", when), EErrorMessageException);
}

TEST_F(NetManagementTest, RemoteTimeOfDayIsTheMachinesLocalTime) {
  struct Case {
    std::int32_t minutesWest;
    double expected;
  };
  const Case cases[] = {
      {-1, kMarch10 + TimeOfDay(23, 30, 15.5)},   // zone unknown: as reported
      {0, kMarch10 + TimeOfDay(23, 30, 15.5)},    // Greenwich
      {-60, kMarch11 + TimeOfDay(0, 30, 15.5)},   // an hour east, past midnight
      {300, kMarch10 + TimeOfDay(18, 30, 15.5)},  // five hours west
  };
  for (const Case& c : cases) {
    platform::TimeOfDayInfo info;
    info.year = 2024;
    info.month = 3;
    info.day = 10;
    info.hours = 23;
    info.minutes = 30;
    info.seconds = 15;
    info.hundredths = 50;
    info.timezoneMinutesWest = c.minutesWest;
    netApi_->timeOfDay = info;
    double when = 0;
    ASSERT_TRUE(GetRemoteTimeOfDay(platform_, "XP01", when));
    EXPECT_NEAR(when, c.expected, kOneMillisecond) << c.minutesWest;
  }
}

TEST_F(NetManagementTest, RemoteTimeOfDayOfLabMachines) {
  using namespace std::chrono;
  const double nowUtc =
      duration<double, days::period>(system_clock::now() - sys_days{1899y / December / 30}).count();
  double vista = 0;
  double xp = 0;
  ASSERT_TRUE(GetRemoteTimeOfDay(platform_, "VISTA01", vista));  // zone -1
  ASSERT_TRUE(GetRemoteTimeOfDay(platform_, "\\\\XP01", xp));    // zone -60
  const double oneMinute = 1.0 / 1440.0;
  EXPECT_NEAR(vista, nowUtc, oneMinute);
  EXPECT_NEAR(xp - vista, 60 * oneMinute, oneMinute);

  MarkLastError();
  double untouched = 7;
  EXPECT_FALSE(GetRemoteTimeOfDay(platform_, "OFFLINE01", untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(GetLastErrorText(), "The network path was not found.");
  EXPECT_EQ(GetLastErrorCode(), 0xE0020001u);
}

TEST_F(NetManagementTest, DomainControllerOfThePrimaryOrANamedDomain) {
  std::string name;
  EXPECT_TRUE(GetDCName(platform_, "", name));
  EXPECT_EQ(name, "\\\\DC01");
  EXPECT_TRUE(GetDCName(platform_, "corp", name));
  EXPECT_EQ(name, "\\\\DC01");

  EXPECT_FALSE(GetDCName(platform_, "WORKGROUP", name));
  EXPECT_EQ(name, "");
  EXPECT_EQ(GetLastErrorCode(), 2453u);
  EXPECT_EQ(GetLastErrorText(), "Could not find domain controller for this domain");
}

TEST_F(NetManagementTest, UserGroupsFromTheLab) {
  // A domain account's global groups come from its domain's controller; a member workstation
  // (here the local computer) keeps no such account.
  std::vector<std::string> groups = {"already there"};
  EXPECT_TRUE(GetUserGroups(platform_, "DC01", "mbrown", groups));
  EXPECT_EQ(groups, (std::vector<std::string>{"already there", "Domain Users", "Helpdesk"}));
  groups.clear();
  EXPECT_FALSE(GetUserGroups(platform_, "", "mbrown", groups));
  EXPECT_EQ(GetLastErrorText(), "The user name could not be found");

  groups.clear();
  EXPECT_TRUE(GetUserLocalGroups(platform_, "XP01", "XP01\\Administrator", groups));
  EXPECT_EQ(groups, (std::vector<std::string>{"Administrators"}));

  struct Case {
    const char* machine;
    const char* user;
    const char* text;
  };
  const Case failures[] = {
      {"XP01", "nobody", "The user name could not be found"},
      {"OFFLINE01", "jsmith", "The network path was not found."},
  };
  for (const Case& c : failures) {
    for (bool local : {false, true}) {
      MarkLastError();
      groups.clear();
      EXPECT_FALSE(local ? GetUserLocalGroups(platform_, c.machine, c.user, groups)
                         : GetUserGroups(platform_, c.machine, c.user, groups));
      EXPECT_EQ(GetLastErrorText(), c.text);
      EXPECT_EQ(GetLastErrorCode(), 0xE0020001u);
    }
  }
}

TEST_F(NetManagementTest, GroupsAreAskedAgainWhileFewerThanTheTotalArrived) {
  for (bool local : {false, true}) {
    netApi_->groupPages = {{"A", "B"}, {"C", "D"}, {"E"}};
    netApi_->groupTotal = 5;
    netApi_->groupCalls = 0;
    // The list the caller passes may hold other names; they do not count towards the total.
    std::vector<std::string> groups = {"X", "Y", "Z", "W", "V"};
    EXPECT_TRUE(local ? GetUserLocalGroups(platform_, "XP01", "jsmith", groups)
                      : GetUserGroups(platform_, "XP01", "jsmith", groups));
    EXPECT_EQ(groups, (std::vector<std::string>{"X", "Y", "Z", "W", "V", "A", "B", "C", "D", "E"}));
    EXPECT_EQ(netApi_->groupCalls, 3);
  }
}

TEST_F(NetManagementTest, ServerRepeatingItsFirstPageDoesNotHoldTheCaller) {
  netApi_->groupPages = {{"A", "B"}};
  netApi_->groupTotal = 5;
  std::vector<std::string> groups;
  EXPECT_TRUE(GetUserGroups(platform_, "XP01", "jsmith", groups));
  EXPECT_EQ(groups, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(netApi_->groupCalls, 2);
}

TEST_F(NetManagementTest, TransportRecordsAndTheChosenOne) {
  netApi_->transports = std::vector<platform::TransportInfo>{
      {65535, "\\Device\\NbfLoopback", "000000000001"},      // no "_": never chosen
      {0, "\\Device\\NetBT_Tcpip_{A}", "0011223344556677"},  // not the chosen quality
      {65535, "\\Device\\NetBT_Tcpip_", "000000000002"},     // empty name part
      {65535, "\\Device\\NetBT_Tcpip_{B}", "AABBCCDDEEFF"},  // the one
      {65535, "\\Device\\NetBT_Tcpip_{C}", "A1B2C3D4E5F6"},  // only one is chosen
      {65535, "\\Device\\NetBT_Tcpip_{D}", "ABC"},           // short address
  };
  struct Expected {
    const char* namePart;
    bool chosen;
    const char* address;
    const char* dashes;
  };
  const Expected expected[] = {
      {"", false, "000000000001", "00-00-00-00-00-01"},
      {"{A}", false, "001122334455", "00-11-22-33-44-55"},
      {"", false, "000000000002", "00-00-00-00-00-02"},
      {"{B}", true, "AABBCCDDEEFF", "AA-BB-CC-DD-EE-FF"},
      {"{C}", false, "A1B2C3D4E5F6", "A1-B2-C3-D4-E5-F6"},
      {"{D}", false, "ABC", "AB-C"},
  };
  for (platform::WinError answer : {platform::kErrorSuccess, platform::kErrorMoreData}) {
    netApi_->transportsError = answer;
    std::vector<TAdapterRecord> records;
    ASSERT_EQ(EnumTransports(platform_, "XP01", records), 6);
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(records[i].namePart, expected[i].namePart);
      EXPECT_EQ(records[i].chosen, expected[i].chosen);
      EXPECT_EQ(records[i].address, expected[i].address);
      EXPECT_EQ(records[i].addressDashes, expected[i].dashes);
    }
    std::string mac;
    EXPECT_TRUE(GetMacAddress(platform_, "XP01", mac, false));
    EXPECT_EQ(mac, "AABBCCDDEEFF");
    EXPECT_TRUE(GetMacAddress(platform_, "XP01", mac, true));
    EXPECT_EQ(mac, "AA-BB-CC-DD-EE-FF");
  }
}

TEST_F(NetManagementTest, MacAddressOfLabMachines) {
  std::string mac;
  EXPECT_TRUE(GetMacAddress(platform_, "XP01", mac, false));
  EXPECT_EQ(mac, "000C29A1B2C3");
  EXPECT_TRUE(GetMacAddress(platform_, "\\\\XP01", mac, true));
  EXPECT_EQ(mac, "00-0C-29-A1-B2-C3");

  // VISTA01 reports one transport only; OFFLINE01 none at all.
  for (const char* machine : {"VISTA01", "OFFLINE01"}) {
    MarkLastError();
    mac = "stale";
    EXPECT_FALSE(GetMacAddress(platform_, machine, mac, true)) << machine;
    EXPECT_EQ(mac, "");
    EXPECT_EQ(GetLastErrorText(), "MAC Address entry not found ");
    EXPECT_EQ(GetLastErrorCode(), 0xE0020009u);
  }

  // Two transports, neither of the chosen quality.
  netApi_->transports = std::vector<platform::TransportInfo>{
      {0, "\\Device\\NetBT_Tcpip_{A}", "001122334455"},
      {1, "\\Device\\NetBT_Tcpip_{B}", "66778899AABB"},
  };
  EXPECT_FALSE(GetMacAddress(platform_, "XP01", mac, false));
  EXPECT_EQ(GetLastErrorText(), "MAC Address entry not found ");
}

TEST_F(NetManagementTest, TransportsOfAnUnreachableMachine) {
  MarkLastError();
  std::vector<TAdapterRecord> records(3);
  EXPECT_EQ(EnumTransports(platform_, "OFFLINE01", records), 0);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(GetLastErrorText(), "The network path was not found.");
  EXPECT_EQ(GetLastErrorCode(), 0xE0020001u);
}

}  // namespace
}  // namespace lw::adminlib::test
