#include "engine/credentials/AltCredentialConnection.h"

#include <gtest/gtest.h>

#include "adminlib/NetConnections.h"
#include "tests/adminlib/services/NetworkLabFixture.h"

namespace lw::engine {
namespace {

class AltCredentialConnectionTest : public adminlib::test::NetworkLabFixture {
 protected:
  void TearDown() override { EXPECT_EQ(registry_->OpenHandles(), 0u) << "a registry key leaked"; }

  bool Admin(const char* machine) { return lab_->HasAdminRights(*lab_->FindMachine(machine)); }
  std::string SessionUser(const char* machine) {
    return lab_->EffectiveAccount(*lab_->FindMachine(machine)).name;
  }
};

TEST_F(AltCredentialConnectionTest, ConnectsWithTheCredentialAndDropsTheSession) {
  ASSERT_FALSE(Admin("LOCKED01"));
  ASSERT_TRUE(ConnectWithAltCredentials(platform_, "\\\\LOCKED01",
                                        {"LOCKED01\\Administrator", "L0cal!"}, false));
  EXPECT_TRUE(Admin("LOCKED01"));
  DropAltCredentialConnection(platform_, "LOCKED01");
  EXPECT_FALSE(Admin("LOCKED01"));
  DropAltCredentialConnection(platform_, "LOCKED01");  // nothing left to drop: ignored

  EXPECT_FALSE(
      ConnectWithAltCredentials(platform_, "LOCKED01", {"LOCKED01\\Administrator", "x"}, false));
  EXPECT_FALSE(Admin("LOCKED01"));
}

TEST_F(AltCredentialConnectionTest, TheCredentialServesBeforeAnyRegistryConnectionLeavesASession) {
  // Connecting the registry under the current user first would leave a session to the machine
  // under that user, and the logon with the credential would then fail (1219).
  ASSERT_TRUE(ConnectWithAltCredentials(platform_, "LOCKED01",
                                        {"LOCKED01\\Administrator", "L0cal!"}, true));
  EXPECT_TRUE(Admin("LOCKED01"));  // the session is the credential's: the identity is no admin
  DropAltCredentialConnection(platform_, "LOCKED01");

  // While a registry connection under the current user is open, Windows refuses the other user;
  // a refused connection keeps nothing open, so the credential serves again after it.
  platform::HKey root = platform::kNoKey;
  ASSERT_EQ(platform_.registry->ConnectRegistry("W2K01", platform::kHKeyLocalMachine, &root),
            platform::kErrorSuccess);
  EXPECT_FALSE(adminlib::AddNetworkConnection(platform_, "W2K01", "CORP\\mbrown", "winter", 0));
  EXPECT_EQ(platform::GetThreadLastError(), platform::kErrorSessionCredentialConflict);
  platform_.registry->CloseKey(root);
  EXPECT_TRUE(adminlib::AddNetworkConnection(platform_, "W2K01", "CORP\\mbrown", "winter", 0));
  DropAltCredentialConnection(platform_, "W2K01");

  ASSERT_EQ(platform_.registry->ConnectRegistry("LOCKED01", platform::kHKeyLocalMachine, &root),
            platform::kErrorAccessDenied);
  EXPECT_TRUE(ConnectWithAltCredentials(platform_, "LOCKED01",
                                        {"LOCKED01\\Administrator", "L0cal!"}, true));
  EXPECT_TRUE(Admin("LOCKED01"));
  DropAltCredentialConnection(platform_, "LOCKED01");
}

TEST_F(AltCredentialConnectionTest, FallsBackToANetworkConnectionWhenTheRegistryIsUnreachable) {
  // XP02's remote registry does not run, so only the network connection can succeed.
  ASSERT_TRUE(ConnectWithAltCredentials(platform_, "XP02", {"CORP\\mbrown", "winter"}, true));
  EXPECT_EQ(SessionUser("XP02"), "mbrown");
  DropAltCredentialConnection(platform_, "XP02");
  EXPECT_EQ(SessionUser("XP02"), "Administrator");

  EXPECT_FALSE(ConnectWithAltCredentials(platform_, "XP02", {"CORP\\mbrown", "summer"}, true));
  EXPECT_EQ(SessionUser("XP02"), "Administrator");
}

}  // namespace
}  // namespace lw::engine
