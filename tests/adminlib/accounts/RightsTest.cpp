#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adminlib/LastError.h"
#include "adminlib/NetConnections.h"
#include "adminlib/Rights.h"
#include "adminlib/SecurityDescriptor.h"
#include "adminlib/VktRegistry.h"
#include "tests/adminlib/accounts/AccountsFixture.h"

namespace lw::adminlib::test {
namespace {

constexpr const char* kLockedAdmin = "LOCKED01\\Administrator";
constexpr const char* kLockedPassword = "L0cal!";

class Rights : public AccountsFixture {
 protected:
  /// The "CurrentVersion" text below a connected HKEY_LOCAL_MACHINE; closes the root.
  std::string VersionOfRootAndClose(platform::HKey root) {
    TVktRegistry registry(platform_, platform::kKeyRead);
    registry.SetRootKey(root);
    std::string version;
    if (registry.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")) {
      registry.ReadStringEx("CurrentVersion", version);
    }
    registry.CloseKey();
    registry_->CloseKey(root);
    return version;
  }
};

TEST_F(Rights, TheCurrentCredentialsNeedNoAlternate) {
  for (const bool skipProbe : {false, true}) {
    platform::HKey root = platform::kNoKey;
    bool usedAlternate = true;
    ASSERT_TRUE(ConnectRemoteRegistryAs(platform_, "XP01", root, 1, skipProbe, usedAlternate,
                                        "wrong", kLockedAdmin));
    EXPECT_FALSE(usedAlternate);
    EXPECT_EQ(VersionOfRootAndClose(root), "5.1");
  }
  // The credential is tried first (a registry connection under the current user first would
  // leave a session that blocks it), once per connection; refused, it is not used.
  EXPECT_EQ(Counts("XP01")[platform::lab::Facility::Network], 2u);
  // The program runs on XP: the probe key is never written, whatever the skip flag.
  EXPECT_TRUE(watch_->SecuredCreates().empty());
}

TEST_F(Rights, WrongCredentialsFailWithTheNetworkLogonsText) {
  platform::HKey root = 77;
  bool usedAlternate = true;
  EXPECT_FALSE(ConnectRemoteRegistryAs(platform_, "LOCKED01", root, 1, false, usedAlternate,
                                       "wrong", kLockedAdmin));
  EXPECT_FALSE(usedAlternate);
  EXPECT_EQ(root, platform::kNoKey);
  EXPECT_EQ(GetLastErrorText(), NetErrorText(platform_, platform::kErrorLogonFailure));
  EXPECT_EQ(GetLastErrorCode(), kVktErrorOwnText);
}

TEST_F(Rights, RightCredentialsConnectTheRootForTheCaller) {
  platform::HKey root = platform::kNoKey;
  bool usedAlternate = false;
  ASSERT_TRUE(ConnectRemoteRegistryAs(platform_, "\\\\LOCKED01", root, 1, false, usedAlternate,
                                      kLockedPassword, kLockedAdmin));
  EXPECT_TRUE(usedAlternate);
  ASSERT_NE(root, platform::kNoKey);
  // Usable for writing too, as an administrator of the machine.
  platform::HKey key = platform::kNoKey;
  EXPECT_EQ(registry_->CreateKey(root, "SOFTWARE\\Written", platform::kKeyAllAccess, nullptr, &key,
                                 nullptr),
            0u);
  registry_->CloseKey(key);
  EXPECT_EQ(VersionOfRootAndClose(root), "5.1");
  EXPECT_TRUE(watch_->SecuredCreates().empty());
}

TEST_F(Rights, TheFirstCredentialThatWorksGivesTheIndex) {
  struct Case {
    const char* machine;
    TAltCredentials credentials;
    bool connected;
    int index;
  };
  const TAltCredential wrong = MakeAltCredential(1, kLockedAdmin, "nope");
  const TAltCredential mbrown = MakeAltCredential(1, "CORP\\mbrown", "winter");
  const TAltCredential admin = MakeAltCredential(1, kLockedAdmin, kLockedPassword);
  const Case cases[] = {
      {"XP01", {wrong, admin}, true, -1},
      {"LOCKED01", {wrong, mbrown, admin}, true, 1},
      {"LOCKED01", {admin, mbrown}, true, 0},
      {"LOCKED01", {wrong, MakeAltCredential(1, "CORP\\jsmith", "secret")}, false, -1},
      {"LOCKED01", {}, false, -1},
      {"OFFLINE01", {admin}, false, -1},
  };
  for (const Case& c : cases) {
    // Each case starts without the session an earlier one left.
    CancelNetworkConnection(platform_, c.machine, true);
    platform::HKey root = platform::kNoKey;
    int index = 5;
    EXPECT_EQ(ConnectRemoteRegistryWithCredentials(platform_, c.machine, root, c.credentials, false,
                                                   index),
              c.connected)
        << c.machine << " " << c.credentials.size();
    EXPECT_EQ(index, c.index) << c.machine << " " << c.credentials.size();
    EXPECT_EQ(root != platform::kNoKey, c.connected);
    if (root != platform::kNoKey) registry_->CloseKey(root);
  }
}

TEST_F(Rights, CredentialTextsAreCutTo80Characters) {
  const TAltCredential credential =
      MakeAltCredential(1, std::string(100, 'u'), std::string(81, 'p'));
  EXPECT_EQ(credential.flag, 1);
  EXPECT_EQ(credential.userName, std::string(80, 'u'));
  EXPECT_EQ(credential.password, std::string(80, 'p'));
}

TEST_F(Rights, OutsideTheNtFamilyTheProbeProvesWriteAccess) {
  RunOutsideNtFamily();
  struct Case {
    const char* machine;
    bool skipProbe;
    bool probed;
  };
  for (const Case& c : {Case{"XP01", false, true}, Case{"XP01", true, false},
                        Case{"VISTA01", true, true}, Case{"VISTA01", false, true}}) {
    const std::size_t before = watch_->SecuredCreates().size();
    platform::HKey root = platform::kNoKey;
    bool usedAlternate = true;
    ASSERT_TRUE(
        ConnectRemoteRegistryAs(platform_, c.machine, root, 1, c.skipProbe, usedAlternate, "", ""))
        << c.machine;
    registry_->CloseKey(root);
    const auto creates = watch_->SecuredCreates();
    EXPECT_EQ(creates.size() - before, c.probed ? 1u : 0u) << c.machine << " " << c.skipProbe;
    if (c.probed) {
      EXPECT_EQ(creates.back(), kRightsProbeKey);
    }
    EXPECT_FALSE(KeyExists(c.machine, kRightsProbeKey)) << "the probe key is deleted again";
  }
}

TEST_F(Rights, AProbeKeyLeftBehindIsAFailure) {
  RunOutsideNtFamily();
  watch_->refuseProbeDelete = true;
  TVktRegistry registry(platform_, platform::kKeyReadWrite);
  EXPECT_FALSE(ConnectWithProbe(platform_, registry, "XP01", false));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorAccessDenied);
  EXPECT_EQ(registry.RootKey(), platform::kNoKey) << "disconnected";
  EXPECT_TRUE(KeyExists("XP01", kRightsProbeKey));
}

TEST_F(Rights, TheProbeKeyAllowsAdministratorsAndSystem) {
  RunOutsideNtFamily();
  TVktRegistry registry(platform_, platform::kKeyReadWrite);
  ASSERT_TRUE(ConnectWithProbe(platform_, registry, "W2K01", false));
  EXPECT_NE(registry.RootKey(), platform::kNoKey) << "still connected for the caller";

  TSelfRelativeSecurityDescriptorBuilder builder(platform_);
  ASSERT_TRUE(builder.AddAllowed("ADMINISTRATORS", 0xF003F));
  ASSERT_TRUE(builder.AddAllowed("SYSTEM", 0xF003F));
  std::vector<std::uint8_t> expected;
  std::uint32_t size = 0;
  ASSERT_TRUE(builder.Build(expected, size));
  EXPECT_EQ(watch_->LastDescriptor(), expected);
}

std::uint32_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes.at(at) | (static_cast<std::uint32_t>(bytes.at(at + 1)) << 8);
}
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return Read16(bytes, at) | (Read16(bytes, at + 2) << 16);
}

TEST_F(Rights, TheBuilderWritesTheSelfRelativeLayout) {
  TSelfRelativeSecurityDescriptorBuilder builder(platform_);
  ASSERT_TRUE(builder.AddAllowed("ADMINISTRATORS", 0xF003F));
  ASSERT_TRUE(builder.AddDenied("Guests", 0x20019));
  ASSERT_TRUE(builder.AddAllowed("SYSTEM", 0x20019));
  EXPECT_FALSE(builder.AddAllowed("administrators", 1)) << "already listed";
  EXPECT_TRUE(builder.AddDenied("Administrators", 2)) << "the other list";
  EXPECT_FALSE(builder.AddAllowed("NoSuchAccount", 1));
  EXPECT_EQ(builder.LastError(), platform::kErrorNoneMapped);

  std::vector<std::uint8_t> bytes;
  std::uint32_t size = 0;
  ASSERT_TRUE(builder.Build(bytes, size));
  const std::vector<std::uint8_t> admins = platform::Sid::Parse("S-1-5-32-544")->ToBytes();
  const std::vector<std::uint8_t> system = platform::Sid::Parse("S-1-5-18")->ToBytes();
  const std::vector<std::uint8_t> guests = platform::Sid::Parse("S-1-5-32-546")->ToBytes();
  const std::size_t aclSize = 16 * 4 + 2 * admins.size() + system.size() + guests.size();
  ASSERT_EQ(size, 20 + aclSize);
  ASSERT_EQ(bytes.size(), size);

  EXPECT_EQ(bytes[0], 1);                 // revision
  EXPECT_EQ(Read16(bytes, 2), 0x8004u);   // self-relative, DACL present
  EXPECT_EQ(Read32(bytes, 4), 0u);        // no owner
  EXPECT_EQ(Read32(bytes, 8), 0u);        // no group
  EXPECT_EQ(Read32(bytes, 12), 0u);       // no SACL
  EXPECT_EQ(Read32(bytes, 16), 20u);      // the DACL follows the header
  EXPECT_EQ(bytes[20], 2);                // ACL revision
  EXPECT_EQ(Read16(bytes, 22), aclSize);  // ACL size
  EXPECT_EQ(Read16(bytes, 24), 4u);       // ACE count

  struct Ace {
    std::uint8_t type;
    std::uint32_t mask;
    std::vector<std::uint8_t> sid;
  };
  std::size_t at = 28;
  for (const Ace& ace : {Ace{0, 0xF003F, admins}, Ace{0, 0x20019, system}, Ace{1, 0x20019, guests},
                         Ace{1, 2, admins}}) {
    EXPECT_EQ(bytes[at], ace.type);
    EXPECT_EQ(bytes[at + 1], 0);  // no inheritance
    EXPECT_EQ(Read16(bytes, at + 2), 8 + ace.sid.size());
    EXPECT_EQ(Read32(bytes, at + 4), ace.mask);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at + 8),
                                        bytes.begin() + static_cast<long>(at + 8 + ace.sid.size())),
              ace.sid);
    at += 8 + ace.sid.size();
  }
  // The rest of the ACL's room is zero.
  for (; at < bytes.size(); ++at)
    EXPECT_EQ(bytes[at], 0) << at;

  TSelfRelativeSecurityDescriptorBuilder empty(platform_);
  EXPECT_FALSE(empty.Build(bytes, size));
}

}  // namespace
}  // namespace lw::adminlib::test
