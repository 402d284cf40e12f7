#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

using LabSecurityTest = LabFixture;

TEST_F(LabSecurityTest, LookupAccountNameSearchesAsTheAskedMachineDoes) {
  struct Case {
    const char* system;
    const char* account;
    WinError error;
    const char* domain;
    SidNameUse use;
    const char* sid;
  };
  const Case cases[] = {
      {"XP01", "Administrator", kErrorSuccess, "XP01", SidNameUse::User,
       "S-1-5-21-4000000001-4000000002-4000000003-500"},  // local accounts come first
      {"XP01", "CORP\\Administrator", kErrorSuccess, "CORP", SidNameUse::User,
       "S-1-5-21-1111111111-2222222222-3333333333-500"},
      {"", "jsmith", kErrorSuccess, "CORP", SidNameUse::User, kJsmithSid},
      {".", "Domain Admins", kErrorSuccess, "CORP", SidNameUse::Group,
       "S-1-5-21-1111111111-2222222222-3333333333-512"},
      {"\\\\XP01", "administrators", kErrorSuccess, "BUILTIN", SidNameUse::Alias, "S-1-5-32-544"},
      {"XP01", "SYSTEM", kErrorSuccess, "NT AUTHORITY", SidNameUse::WellKnownGroup, "S-1-5-18"},
      {"XP01", "CORP", kErrorSuccess, "CORP", SidNameUse::Domain,
       "S-1-5-21-1111111111-2222222222-3333333333"},
      {"XP01", "nobody", kErrorNoneMapped, "", SidNameUse::Unknown, ""},
      {"XP01", "HOME01\\Owner", kErrorNoneMapped, "", SidNameUse::Unknown, ""},
      {"HOME01", "CORP\\jsmith", kErrorNoneMapped, "", SidNameUse::Unknown, ""},  // a workgroup
      {"OFFLINE01", "jsmith", kErrorRpcServerUnavailable, "", SidNameUse::Unknown, ""},
      {"NOSUCHPC", "jsmith", kErrorRpcServerUnavailable, "", SidNameUse::Unknown, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> sid;
    std::string domain;
    SidNameUse use = SidNameUse::Unknown;
    ASSERT_EQ(security->LookupAccountName(c.system, c.account, &sid, &domain, &use), c.error)
        << c.system << " " << c.account;
    if (c.error != kErrorSuccess) continue;
    EXPECT_EQ(domain, c.domain) << c.account;
    EXPECT_EQ(use, c.use) << c.account;
    EXPECT_EQ(Sid::FromBytes(sid)->ToString(), c.sid) << c.account;

    std::string name, back;
    ASSERT_EQ(security->LookupAccountSid(c.system, sid, &name, &back, &use), kErrorSuccess);
    EXPECT_EQ(back, c.domain);
  }
}

TEST_F(LabSecurityTest, PrimaryDomainTellsMembersFromWorkgroups) {
  PrimaryDomainInfo info;
  ASSERT_EQ(security->QueryPrimaryDomain("\\\\XP01", &info), kErrorSuccess);
  EXPECT_EQ(info.name, "CORP");
  ASSERT_TRUE(info.sid);
  EXPECT_EQ(info.sid->ToString(), "S-1-5-21-1111111111-2222222222-3333333333");
  ASSERT_EQ(security->QueryPrimaryDomain("HOME01", &info), kErrorSuccess);
  EXPECT_EQ(info.name, "WORKGROUP");
  EXPECT_FALSE(info.sid);
  EXPECT_EQ(security->QueryPrimaryDomain("OFFLINE01", &info), kErrorRpcServerUnavailable);
}

TEST_F(LabSecurityTest, AnotherMachinesLocalSidIsUnknown) {
  std::vector<std::uint8_t> sid;
  std::string domain, name;
  SidNameUse use{};
  ASSERT_EQ(security->LookupAccountName("XP01", "Administrator", &sid, &domain, &use),
            kErrorSuccess);
  EXPECT_EQ(security->LookupAccountSid("VISTA01", sid, &name, &domain, &use), kErrorNoneMapped);
  EXPECT_EQ(security->LookupAccountSid("XP01", {1, 2, 3}, &name, &domain, &use), kErrorInvalidSid);
}

}  // namespace
}  // namespace lw::platform::lab
