#include "adminlib/AccountSids.h"

#include <gtest/gtest.h>

#include "adminlib/LastError.h"
#include "adminlib/ProgramLog.h"
#include "tests/adminlib/LabPlatformFixture.h"
#include "tests/adminlib/TestHost.h"

namespace lw::adminlib::test {
namespace {

constexpr const char* kCorpSid = "S-1-5-21-1111111111-2222222222-3333333333";

TEST(SidToTextTest, AuthorityIsItsLowFourBytes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  const Case cases[] = {
      {{1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, "S-1-5-18"},
      {{1, 0, 0, 0, 0, 0, 0, 1}, "S-1-1"},
      {{1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0}, "S-1-5-32-544"},
      // The two high bytes of the 48-bit authority are not shown.
      {{1, 1, 0x12, 0x34, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF}, "S-1-9-4294967295"},
      {{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "S-1-4294967295"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_TRUE(SidToText(c.bytes, text));
    EXPECT_EQ(text, c.text);
  }
}

TEST(SidToTextTest, InvalidSidIsRecorded) {
  const std::vector<std::vector<std::uint8_t>> invalid = {
      {},
      {2, 0, 0, 0, 0, 0, 0, 5},               // revision
      {1, 2, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0},  // fewer sub-authorities than counted
  };
  for (const auto& bytes : invalid) {
    SetLastErrorText("untouched");
    std::string text = "stale";
    EXPECT_FALSE(SidToText(bytes, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(GetLastErrorText(), "Invalid SID Structure");
    EXPECT_EQ(GetLastErrorCode(), 0xE0020001u);
  }
}

TEST(IsUserSidTextTest, KeepsAccountSidsAndDropsDefaultClassesAndShortOnes) {
  struct Case {
    const char* text;
    bool userOnly;
    bool other;
  };
  const Case cases[] = {
      {"S-1-5-21-1111111111-2222222222-3333333333-1104", true, true},
      {"s-1-5-21-1-2-3-1001", true, true},
      {"S-1-5-18", false, true},
      {"S-1-5-21-1-2", false, true},
      {"S-1-5-21-1111111111-2222222222-3333333333-1104_Classes", false, false},
      {"S-1-5-21-1-2-3-CLASSES", false, false},
      {".DEFAULT", false, false},
      {"S-1-5-21-1-2-3-4.default", false, false},
      {"X-1-5-21-1-2-3-1001", false, false},
      {"S-1", false, false},
      {"S-", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUserSidText(c.text, true), c.userOnly) << c.text;
    EXPECT_EQ(IsUserSidText(c.text, false), c.other) << c.text;
  }
  // At most 32 dashes beyond the first two.
  auto withDashes = [](int dashes) {
    std::string text = "S";
    for (int i = 0; i < dashes; ++i) text += "-1";
    return text;
  };
  EXPECT_TRUE(IsUserSidText(withDashes(34), true));
  EXPECT_FALSE(IsUserSidText(withDashes(35), false));
  EXPECT_TRUE(IsUserSidText(withDashes(7), true));
  EXPECT_FALSE(IsUserSidText(withDashes(6), true));
  EXPECT_TRUE(IsUserSidText(withDashes(6), false));
}

using AccountSidLabTest = LabPlatformFixture;

TEST_F(AccountSidLabTest, UserSidOfADomainAccount) {
  std::string sid;
  ASSERT_TRUE(GetUserSid(platform_, "CORP", "jsmith", sid));
  EXPECT_EQ(sid, std::string(kCorpSid) + "-1104");
  ASSERT_TRUE(GetUserSid(platform_, "\\\\XP01", "jsmith", sid));
  EXPECT_EQ(sid, "S-1-5-21-4000000001-4000000002-4000000003-1003");
}

TEST_F(AccountSidLabTest, LocalComputerStandsInForEmptyOrDot) {
  for (const char* system : {"", ".", "\\\\."}) {
    std::vector<std::uint8_t> sid;
    std::string domain;
    ASSERT_TRUE(GetAccountSid(platform_, system, "Domain Admins", kSidUseGroups, sid, domain))
        << system;
    std::string text;
    ASSERT_TRUE(SidToText(sid, text));
    EXPECT_EQ(text, std::string(kCorpSid) + "-512");
    EXPECT_EQ(domain, "CORP");
  }
}

TEST_F(AccountSidLabTest, GroupWhereOnlyUsersAreAcceptedFailsEveryLookup) {
  // Every recorded error is logged, so the log shows each lookup's record in turn.
  auto system = std::make_shared<TestSystem>();
  system->commandLine = {"linkwright", "/FORCELOG"};
  platform::Platform host = MakeHostPlatform(system);
  lw::test::TempDir logDir;
  InstallProgramLog(host, (logDir.path() / "sids.Log").string());
  ResetForceLogForTesting();

  std::vector<std::uint8_t> sid{1, 2, 3};
  std::string domain = "stale";
  EXPECT_FALSE(GetAccountSid(platform_, "XP01", "Domain Admins", kSidUseUserAccounts, sid, domain));
  EXPECT_TRUE(sid.empty());
  EXPECT_EQ(domain, "");
  // The first lookup finds the group; "XP01\Domain Admins" is no account, on the local machine
  // nor on XP01, and the third lookup leaves its reason.
  EXPECT_EQ(lw::test::ReadText(logDir.path() / "sids.Log"),
            "Trace,FORCELOG=True\r\n"
            "Error,Error,ERROR -536739839: LookupAccountNamev1 returned the wrong type of SID\r\n"
            "Error,Error,ERROR 1332: No mapping between account names and security IDs was "
            "done.\r\n");
  UninstallProgramLog();
  ResetForceLogForTesting();
}

TEST_F(AccountSidLabTest, UnreachableSystemLeavesTheLastLookupsError) {
  std::string sid;
  EXPECT_FALSE(GetUserSid(platform_, "OFFLINE01", "Administrator", sid));
  EXPECT_EQ(sid, "");
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorRpcServerUnavailable);
}

TEST_F(AccountSidLabTest, UnreadableComputerNameFailsWithoutLookup) {
  auto system = std::make_shared<TestSystem>();
  system->computerName = "";
  platform_.system = system;
  std::vector<std::uint8_t> sid;
  std::string domain;
  lab_->ResetCounts();
  EXPECT_FALSE(GetAccountSid(platform_, ".", "jsmith", kSidUseUserAccounts, sid, domain));
  EXPECT_EQ(lab_->TotalCounts()[platform::lab::Facility::Security], 0u);
}

}  // namespace
}  // namespace lw::adminlib::test
