#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adminlib/AccountSids.h"
#include "adminlib/Accounts.h"
#include "adminlib/LastError.h"
#include "tests/adminlib/accounts/AccountsFixture.h"

namespace lw::adminlib::test {
namespace {

constexpr const char* kCorp = "S-1-5-21-1111111111-2222222222-3333333333";
constexpr const char* kMinimumText = "SID does not contain the miminum required sub authorities.";

std::vector<std::uint8_t> Binary(const std::string& text) {
  std::vector<std::uint8_t> sid;
  EXPECT_TRUE(TextToSid(text, sid)) << text;
  return sid;
}

TEST(TextToSid, BuildsTheBinarySidOfOneToEightSubAuthorities) {
  for (const std::string& text :
       std::vector<std::string>{"S-1-5-32", "S-1-5-32-544", std::string(kCorp) + "-4294967295",
                                "S-1-5-1-2-3-4-5-6-7-8", "S-1-16-12288"}) {
    std::vector<std::uint8_t> sid;
    ASSERT_TRUE(TextToSid(text, sid)) << text;
    std::string back;
    ASSERT_TRUE(SidToText(sid, back));
    EXPECT_EQ(back, text);
  }
  // The authority sits big-endian in the last bytes of the six; sub-authorities little-endian.
  const std::vector<std::uint8_t> expected{1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
  EXPECT_EQ(Binary("S-1-5-32-544"), expected);
}

TEST(TextToSid, RefusesTextsThatAreNoSidOrHaveTooManyParts) {
  SetLastErrorText("untouched");
  for (const char* text :
       {"", "X-1-5-32", "S-1-5", "S-1-5-1-2-3-4-5-6-7-8-9", "S-1-5-21-x_Classes", ".DEFAULT"}) {
    std::vector<std::uint8_t> sid{9};
    EXPECT_FALSE(TextToSid(text, sid)) << text;
    EXPECT_TRUE(sid.empty()) << text;
  }
  EXPECT_EQ(GetLastErrorText(), "untouched");
}

TEST(TextToSid, APartThatIsNoNumberIsNamedInTheRecord) {
  struct Case {
    const char* text;
    const char* part;
  };
  for (const Case& c : {Case{"S-1-5-21-12a-7", "12a"}, Case{"S-1-5-21--7", ""},
                        Case{"S-1-5-21-4294967296", "4294967296"}, Case{"S-1-x-21", "x"}}) {
    std::vector<std::uint8_t> sid;
    EXPECT_FALSE(TextToSid(c.text, sid)) << c.text;
    EXPECT_EQ(GetLastErrorText(), std::string("'") + c.part + "' is not a valid integer value");
  }
}

TEST(GetRid, NeedsAtLeastTwoSubAuthorities) {
  std::uint32_t rid = 7;
  SetLastErrorText("untouched");
  EXPECT_TRUE(GetRid(Binary("S-1-5-32-544"), rid));
  EXPECT_EQ(rid, 544u);
  EXPECT_EQ(GetLastErrorText(), "untouched");

  for (const std::vector<std::uint8_t>& sid :
       {Binary("S-1-5-18"), std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1, 2, 0}}) {
    SetLastErrorText("untouched");
    EXPECT_FALSE(GetRid(sid, rid));
    EXPECT_EQ(GetLastErrorText(), kMinimumText);
  }
  EXPECT_FALSE(HasAccountType(Binary("S-1-5-18"), kAccountTypeAny));
}

TEST(HasAccountType, MatchesEachTypeOnlyByItsRids) {
  const std::vector<std::vector<std::uint32_t>> rids = {{},  // any: every RID
                                                        {500, 512, 544},
                                                        {513, 545},
                                                        {501, 514},
                                                        {547},
                                                        {548},
                                                        {549},
                                                        {550},
                                                        {551}};
  const std::uint32_t probes[] = {500, 501, 512, 513, 514, 544,  545,  546, 547,
                                  548, 549, 550, 551, 552, 1000, 1104, 0,   18};
  for (int type = 0; type <= 10; ++type) {
    for (std::uint32_t rid : probes) {
      const auto sid = Binary(std::string(kCorp) + "-" + std::to_string(rid));
      bool expected = true;
      if (type >= 1 && type <= 8) {
        const auto& list = rids[static_cast<std::size_t>(type)];
        expected = std::find(list.begin(), list.end(), rid) != list.end();
      }
      EXPECT_EQ(HasAccountType(sid, type), expected) << "type " << type << " rid " << rid;
    }
  }
  // The built-in Administrators alias has only two sub-authorities (32, 544).
  EXPECT_TRUE(HasAccountType(Binary("S-1-5-32-544"), kAccountTypeAdministrators));
}

using AccountLookups = AccountsFixture;

TEST_F(AccountLookups, GetMachineDomainInfoTellsTheThreeKinds) {
  // A workgroup named like the machine itself is how a stand-alone server reports.
  const auto file = temp_.path() / "lab-basic" / "lab.json";
  auto json = lw::test::ReadText(file);
  const std::string workgroup = "\"domain\": \"WORKGROUP\"";
  json.replace(json.find(workgroup, json.find("\"name\": \"HOME01\"")), workgroup.size(),
               "\"domain\": \"HOME01\"");
  const std::string workgroups = "{\n      \"name\": \"WORKGROUP\"\n    }";
  json.replace(json.find(workgroups), workgroups.size(), workgroups + ", {\"name\": \"HOME01\"}");
  lw::test::WriteText(file, json);
  ChangeMachineAndWatch("HOME01", "\"comment\": \"stand-alone\"");
  struct Case {
    const char* machine;
    int kind;
    const char* domain;
  };
  for (const Case& c : {Case{"", 2, "CORP"}, Case{"\\\\XP01", 2, "CORP"},
                        Case{"HOME01", 1, "HOME01"}, Case{"NT4SRV", 2, "CORP"}}) {
    int kind = -1;
    std::string domain;
    EXPECT_TRUE(GetMachineDomainInfo(platform_, c.machine, kind, domain)) << c.machine;
    EXPECT_EQ(kind, c.kind) << c.machine;
    EXPECT_EQ(domain, c.domain) << c.machine;
  }
}

TEST_F(AccountLookups, AWorkgroupMachineAndAnUnreachableOneAreNoDomainMembers) {
  int kind = -1;
  std::string domain;
  ASSERT_TRUE(GetMachineDomainInfo(platform_, "HOME01", kind, domain));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(domain, "WORKGROUP");
  EXPECT_FALSE(IsDomainMember(platform_, "HOME01"));
  EXPECT_TRUE(IsDomainMember(platform_, "XP01"));
  EXPECT_TRUE(IsDomainMember(platform_, ""));

  EXPECT_FALSE(GetMachineDomainInfo(platform_, "OFFLINE01", kind, domain));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorRpcServerUnavailable);
  EXPECT_TRUE(domain.empty());
  EXPECT_FALSE(IsDomainMember(platform_, "OFFLINE01"));
}

TEST_F(AccountLookups, LookupAccountSidNamesTheAccountOrEmptiesBoth) {
  std::string user;
  std::string domain;
  ASSERT_TRUE(
      LookupAccountSid(platform_, "XP01", Binary(std::string(kCorp) + "-1104"), user, domain));
  EXPECT_EQ(user, "jsmith");
  EXPECT_EQ(domain, "CORP");
  ASSERT_TRUE(LookupAccountSid(platform_, "\\\\XP01", Binary("S-1-5-32-544"), user, domain));
  EXPECT_EQ(user, "Administrators");
  EXPECT_EQ(domain, "BUILTIN");

  EXPECT_FALSE(
      LookupAccountSid(platform_, "XP01", Binary(std::string(kCorp) + "-9999"), user, domain));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorNoneMapped);
  EXPECT_TRUE(user.empty());
  EXPECT_TRUE(domain.empty());
  user = "x";
  EXPECT_FALSE(
      LookupAccountSid(platform_, "OFFLINE01", Binary(std::string(kCorp) + "-1104"), user, domain));
  EXPECT_TRUE(user.empty());
}

}  // namespace
}  // namespace lw::adminlib::test
