#include <string>

#include "adminlib/MachineContext.h"
#include "adminlib/OsFacts.h"
#include "adminlib/Profiles.h"
#include "tests/adminlib/profiles/ProfilesFixture.h"

namespace lw::adminlib::test {
namespace {

namespace calls = platform::lab::calls;

class MachineContextTest : public ProfilesFixture {
 protected:
  std::uint64_t Calls(std::string_view call) {
    const auto counts = lab_->CallsByName();
    const auto it = counts.find(std::string(call));
    return it == counts.end() ? 0 : it->second;
  }
  std::uint64_t Trips(const char* machine) { return lab_->Counts(machine).Total(); }
};

TEST_F(MachineContextTest, ConnectsOnceAndAsksEachThingOnceUntilClosed) {
  MachineContext machine(platform_, "XP01");
  std::string user, domain, sid, path;
  ASSERT_TRUE(GetLoggedOnUser(machine, user, domain, sid));
  EXPECT_EQ(user, "jsmith");
  ASSERT_EQ(
      ReadShellFolderValue(machine, platform::kHKeyUsers, kShellFoldersKey, path, "", "Desktop"),
      kShellFolderFound);
  const std::uint64_t first = Trips("XP01");

  // The same questions again: answered from what the context holds.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(IsLastUserLoggedOn(machine));
    EXPECT_TRUE(IsWindowsXP(machine));
    EXPECT_FALSE(IsWindowsVista(machine));
    EXPECT_TRUE(CanConnectRemoteRegistry(machine));
    std::string again;
    EXPECT_EQ(
        ReadShellFolderValue(machine, platform::kHKeyUsers, kShellFoldersKey, again, "", "Desktop"),
        kShellFolderFound);
    EXPECT_EQ(again, path);
  }
  EXPECT_EQ(Trips("XP01"), first);
  EXPECT_EQ(Calls(calls::kRegPipeOpen), 2u);  // HKEY_LOCAL_MACHINE and HKEY_USERS
  EXPECT_GT(registry_->OpenHandles(), 0u);

  // Closing pays each opened key's close; a later call connects anew.
  const std::uint64_t opened = Calls(calls::kRegOpenKey);
  machine.Close();
  EXPECT_EQ(registry_->OpenHandles(), 0u);
  EXPECT_LE(Calls(calls::kRegCloseKey), opened);
  EXPECT_TRUE(CanConnectRemoteRegistry(machine));
  EXPECT_EQ(Calls(calls::kRegPipeOpen), 3u);
}

TEST_F(MachineContextTest, AMountedHiveIsReadAndItsKeysAreClosedBeforeItGoes) {
  MachineContext machine(platform_, "VISTA01");
  std::string sid, hive;
  EXPECT_FALSE(GetLoggedOnUserSid(machine, sid));
  ASSERT_EQ(sid, kMbrownSid);
  ASSERT_TRUE(GetUserHivePath(machine.Platform(), machine.Machine(), sid, hive));
  // Asked before the mount: the key is missing, which must not be remembered past the mount.
  EXPECT_FALSE(UsersKeyExists(machine.Platform(), machine.Machine(), sid));
  ASSERT_TRUE(LoadUserHive(machine, hive, sid));
  EXPECT_TRUE(UsersKeyExists(machine.Platform(), machine.Machine(), sid));
  EXPECT_FALSE(IsLastUserLoggedOn(machine));  // a mounted hive is no logon after NT 4
  // Windows refuses to unload a hive with open keys: the context's kept ones go first.
  ASSERT_TRUE(UnloadUserHive(machine, sid));
  EXPECT_FALSE(UsersKeyExists(machine.Platform(), machine.Machine(), sid));
  machine.Close();
}

TEST_F(MachineContextTest, NT4AsksTheLogonAgainOnceAHiveIsMounted) {
  SetText("NT4SRV", kWinlogonKey, "DefaultUserName", "mbrown");
  SetText("NT4SRV", kWinlogonKey, "DefaultDomainName", "CORP");
  CopyHive("VISTA01", "C/Users/mbrown/NTUSER.DAT", "NT4SRV", "C/WINNT/Profiles/mbrown/NTUSER.DAT");
  MachineContext machine(platform_, "NT4SRV");
  EXPECT_FALSE(IsLastUserLoggedOn(machine));
  ASSERT_TRUE(LoadUserHive(machine, "C:\\WINNT\\Profiles\\mbrown\\NTUSER.DAT", kMbrownSid));
  EXPECT_TRUE(IsLastUserLoggedOn(machine));  // on NT 4 the mounted hive reads as the logon
  ASSERT_TRUE(UnloadUserHive(machine, kMbrownSid));
  EXPECT_FALSE(IsLastUserLoggedOn(machine));
  machine.Close();
}

}  // namespace
}  // namespace lw::adminlib::test
