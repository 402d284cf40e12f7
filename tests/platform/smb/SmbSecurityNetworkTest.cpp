/*
 * Runs the SMB-backed Security against a live test network and checks that account names and SIDs
 * translate both ways, that a standalone machine reports its workgroup, and that refusals come
 * back as Windows error codes. Each test first requires the network, then builds a Security
 * through SecurityAs with the credential it needs, so a wrong-password object and an administrator
 * object are kept apart.
 */
#include <gtest/gtest.h>

#include "platform/smb/SmbSecurity.h"
#include "tests/platform/smb/SambaNetwork.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::smb {
namespace {

using test::SambaNetwork;

// Each call makes its own SmbClient from the network's options for that credential, so Security
// objects built with different credentials share no client.
std::shared_ptr<Security> SecurityAs(const SambaNetwork& network, const SmbCredential& credential) {
  return CreateSmbSecurity(std::make_shared<SmbClient>(network.Options(credential)));
}

// Strips only trailing newlines and carriage returns, so "S-1-5-32-544\r\n" becomes
// "S-1-5-32-544"; spaces and leading characters are kept.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

TEST(SmbSecurityNetworkTest, AccountsTranslateBothWays) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto security = SecurityAs(network, network.administrator);
  const std::string machine = network.machines[0];
  // The expected SID is read from the file the test network keeps for that machine, so the lookup
  // is checked against the machine's own record rather than a fixed value.
  const std::string expectedSid =
      Trimmed(lw::test::ReadText(network.folder / "machines" / machine / "administrator.sid"));

  std::vector<std::uint8_t> sid;
  std::string domain;
  SidNameUse use = SidNameUse::Unknown;
  ASSERT_EQ(security->LookupAccountName(machine, "Administrator", &sid, &domain, &use),
            kErrorSuccess);
  ASSERT_TRUE(Sid::FromBytes(sid));
  EXPECT_EQ(Sid::FromBytes(sid)->ToString(), expectedSid);
  EXPECT_EQ(domain, machine);
  EXPECT_EQ(use, SidNameUse::User);

  std::string name;
  // The reverse lookup names the machine with a leading double backslash, so both ways of naming
  // the server are exercised.
  ASSERT_EQ(security->LookupAccountSid("\\\\" + machine, sid, &name, &domain, &use), kErrorSuccess);
  EXPECT_EQ(name, "Administrator");
  EXPECT_EQ(domain, machine);
  EXPECT_EQ(use, SidNameUse::User);

  // A builtin alias SID resolves under the BUILTIN domain rather than under the machine's own
  // name.
  const std::vector<std::uint8_t> administrators = Sid::Parse("S-1-5-32-544")->ToBytes();
  ASSERT_EQ(security->LookupAccountSid(machine, administrators, &name, &domain, &use),
            kErrorSuccess);
  EXPECT_EQ(name, "Administrators");
  EXPECT_EQ(domain, "BUILTIN");
  EXPECT_EQ(use, SidNameUse::Alias);

  EXPECT_EQ(security->LookupAccountName(machine, "NoSuchAccount", &sid, &domain, &use),
            kErrorNoneMapped);
  // Three bytes are not a whole SID, so the lookup must refuse them as invalid rather than report
  // them as not mapped.
  EXPECT_EQ(security->LookupAccountSid(machine, {1, 5, 0}, &name, &domain, &use), kErrorInvalidSid);
}

TEST(SmbSecurityNetworkTest, AStandaloneMachineIsInAWorkgroup) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  PrimaryDomainInfo info;
  ASSERT_EQ(
      SecurityAs(network, network.administrator)->QueryPrimaryDomain(network.machines[0], &info),
      kErrorSuccess);
  EXPECT_EQ(info.name, network.workgroup);
  EXPECT_FALSE(info.sid.has_value());  // a workgroup has no SID; a domain member would
}

TEST(SmbSecurityNetworkTest, RefusalsCarryTheCodesWindowsGives) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  SmbCredential wrongPassword = network.administrator;
  // Appending one character makes the password differ from the administrator's while keeping the
  // same user.
  wrongPassword.password += "x";
  PrimaryDomainInfo info;
  EXPECT_EQ(SecurityAs(network, wrongPassword)->QueryPrimaryDomain(network.machines[0], &info),
            kErrorLogonFailure);
  auto security = SecurityAs(network, network.administrator);
  // An empty machine name means the local computer, which this SMB-backed Security refuses as not
  // supported.
  EXPECT_EQ(security->QueryPrimaryDomain("", &info), kErrorNotSupported);
  EXPECT_EQ(security->QueryPrimaryDomain(network.downMachine, &info), kErrorBadNetPath);
}

}  // namespace
}  // namespace lw::platform::smb
