#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "adminlib/Profiles.h"
#include "tests/adminlib/profiles/ProfilesFixture.h"

namespace lw::adminlib::test {
namespace {

class LogonTest : public ProfilesFixture {};

TEST_F(LogonTest, RootKeyConnectionsAndTheAdministratorCheck) {
  for (const char* machine : {"", "ADMINPC", "XP01", "\\\\XP01", "NT4SRV"}) {
    platform::HKey key = platform::kNoKey;
    EXPECT_EQ(OpenRemoteRootKey(platform_, machine, platform::kHKeyUsers, key), 0u) << machine;
    registry_->CloseKey(key);
    EXPECT_TRUE(CanConnectRemoteRegistry(platform_, machine)) << machine;
  }
  const std::pair<const char*, std::uint32_t> refused[] = {
      {"OFFLINE01", platform::kErrorBadNetPath},
      {"XP02", platform::kErrorBadNetPath},  // RemoteRegistry stopped
      {"LOCKED01", platform::kErrorAccessDenied},
  };
  for (const auto& [machine, code] : refused) {
    platform::HKey key = platform::kNoKey;
    EXPECT_EQ(OpenRemoteRootKey(platform_, machine, platform::kHKeyLocalMachine, key), code);
    EXPECT_FALSE(CanConnectRemoteRegistry(platform_, machine)) << machine;
  }
}

TEST_F(LogonTest, UsersKeyExistsRecordsOnlyRealFailures) {
  EXPECT_TRUE(UsersKeyExists(platform_, "XP01", std::string(kJsmithSid) + "_Classes"));
  EXPECT_TRUE(UsersKeyExists(platform_, "", ".DEFAULT"));
  MarkLastError();
  EXPECT_FALSE(UsersKeyExists(platform_, "VISTA01", kMbrownSid));
  EXPECT_EQ(GetLastErrorText(), "untouched") << "a missing key is an answer, not a failure";
  EXPECT_FALSE(UsersKeyExists(platform_, "OFFLINE01", ".DEFAULT"));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
}

TEST_F(LogonTest, LastLoggedOnUserOfEachFamily) {
  struct Case {
    const char* machine;
    const char* user;
    const char* domain;
  };
  for (const Case& c :
       {Case{"XP01", "jsmith", "CORP"}, Case{"\\\\VISTA01", "mbrown", "CORP"},
        Case{"NT4SRV", "Administrator", "CORP"}, Case{"", "Administrator", "CORP"}}) {
    std::string user, domain;
    EXPECT_TRUE(GetLastLoggedOnUser(platform_, c.machine, user, domain)) << c.machine;
    EXPECT_EQ(user, c.user) << c.machine;
    EXPECT_EQ(domain, c.domain) << c.machine;
  }
  std::string user = "stale", domain = "stale";
  EXPECT_FALSE(GetLastLoggedOnUser(platform_, "OFFLINE01", user, domain));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
  EXPECT_EQ(user + domain, "");
}

TEST_F(LogonTest, VistaNamesTheLastUserAsDomainBackslashUser) {
  struct Case {
    const char* text;
    bool found;
    const char* domain;
    const char* user;
  };
  for (const Case& c :
       {Case{"VISTA01\\localadmin", true, "VISTA01", "localadmin"},
        Case{".\\kiosk", true, ".", "kiosk"}, Case{"CORP\\mbrown\\extra", true, "CORP", "mbrown"},
        Case{"mbrown", false, "mbrown", ""},  // no backslash: a domain alone
        Case{"", false, "", ""}}) {
    SetText("VISTA01", kLogonUiKey, "LastLoggedOnSAMUser", c.text);
    std::string user = "stale", domain = "stale";
    EXPECT_EQ(GetLastLoggedOnUser(platform_, "VISTA01", user, domain), c.found) << c.text;
    EXPECT_EQ(domain, c.domain) << c.text;
    EXPECT_EQ(user, c.user) << c.text;
    if (!c.found) {
      EXPECT_EQ(GetLastErrorText(), "No Default User/Domain name available.");
    }
  }

  DeleteValue("VISTA01", kLogonUiKey, "LastLoggedOnSAMUser");
  std::string user = "stale", domain = "stale";
  EXPECT_FALSE(GetLastLoggedOnUser(platform_, "VISTA01", user, domain));
  EXPECT_EQ(user + domain, "");
  EXPECT_EQ(GetLastErrorText(),
            "The Registry Value \"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\"
            "LogonUI\\LastLoggedOnSAMUser\" does not exist");
  EXPECT_EQ(GetLastErrorCode(), kVktErrorOwnText);

  DeleteKeyTree("VISTA01", kLogonUiKey);
  EXPECT_FALSE(GetLastLoggedOnUser(platform_, "VISTA01", user, domain));
  EXPECT_EQ(GetLastErrorText(),
            "The registry key \"\\..\\Windows\\CurrentVersion\\Authentication\\LogonUI\" cannot be "
            "opened or does not exist.");
}

TEST_F(LogonTest, OlderSystemsNeedBothDefaultUserAndDomain) {
  DeleteValue("XP01", kWinlogonKey, "DefaultDomainName");
  std::string user, domain;
  EXPECT_FALSE(GetLastLoggedOnUser(platform_, "XP01", user, domain));
  EXPECT_EQ(user, "jsmith");
  EXPECT_EQ(domain, "");
  EXPECT_EQ(GetLastErrorText(), "No Default User/Domain name available.");
  EXPECT_EQ(GetLastErrorCode(), kVktErrorOwnText);

  // The domain is only looked at when there is a user.
  SetText("XP01", kWinlogonKey, "DefaultDomainName", "CORP");
  DeleteValue("XP01", kWinlogonKey, "DefaultUserName");
  EXPECT_FALSE(GetLastLoggedOnUser(platform_, "XP01", user, domain));
  EXPECT_EQ(user + domain, "");

  DeleteKeyTree("XP01", kWinlogonKey);
  MarkLastError();
  EXPECT_FALSE(GetLastLoggedOnUser(platform_, "XP01", user, domain));
  EXPECT_EQ(GetLastErrorText(), "untouched");
}

TEST_F(LogonTest, LoggedOnMeansTheClassesKeyExists) {
  std::string user, domain, sid;
  EXPECT_TRUE(GetLoggedOnUser(platform_, "XP01", user, domain, sid));
  EXPECT_EQ(user, "jsmith");
  EXPECT_EQ(domain, "CORP");
  EXPECT_EQ(sid, kJsmithSid);
  EXPECT_TRUE(IsLastUserLoggedOn(platform_, "\\\\XP01"));
  std::string onlySid;
  EXPECT_TRUE(GetLoggedOnUserSidOrEmpty(platform_, "XP01", onlySid));
  EXPECT_EQ(onlySid, kJsmithSid);

  // Nobody is at VISTA01: the outputs still tell who was last, the "or empty" form tells nobody.
  EXPECT_FALSE(GetLoggedOnUser(platform_, "VISTA01", user, domain, sid));
  EXPECT_EQ(user, "mbrown");
  EXPECT_EQ(sid, kMbrownSid);
  EXPECT_FALSE(GetLoggedOnUserSid(platform_, "VISTA01", onlySid));
  EXPECT_EQ(onlySid, kMbrownSid);
  onlySid = "stale";
  EXPECT_FALSE(GetLoggedOnUserSidOrEmpty(platform_, "VISTA01", onlySid));
  EXPECT_EQ(onlySid, "");

  // The worker's sequence: a hive mounted under the bare SID is no logon.
  std::string hive;
  ASSERT_TRUE(GetUserHivePath(platform_, "VISTA01", kMbrownSid, hive));
  ASSERT_TRUE(LoadUserHive(platform_, "VISTA01", hive, kMbrownSid));
  EXPECT_TRUE(UsersKeyExists(platform_, "VISTA01", kMbrownSid));
  EXPECT_FALSE(IsLastUserLoggedOn(platform_, "VISTA01"));
  EXPECT_TRUE(UnloadUserHive(platform_, "VISTA01", kMbrownSid));
  EXPECT_FALSE(UsersKeyExists(platform_, "VISTA01", kMbrownSid));
}

TEST_F(LogonTest, NT4CountsTheLoadedHiveItself) {
  // mbrown last logged on to both; mounting his hive under the bare SID is a logon only on NT 4.
  struct Case {
    const char* machine;
    const char* folder;
    bool loggedOn;
  };
  for (const Case& c : {Case{"NT4SRV", "C:\\WINNT\\Profiles\\mbrown", true},
                        Case{"W2K01", "C:\\Documents and Settings\\mbrown", false}}) {
    SetText(c.machine, kWinlogonKey, "DefaultUserName", "mbrown");
    SetText(c.machine, kWinlogonKey, "DefaultDomainName", "CORP");
    std::string relative = std::string(c.folder).replace(1, 1, "") + "\\NTUSER.DAT";
    std::replace(relative.begin(), relative.end(), '\\', '/');
    CopyHive("VISTA01", "C/Users/mbrown/NTUSER.DAT", c.machine, relative);
    EXPECT_FALSE(IsLastUserLoggedOn(platform_, c.machine)) << c.machine;

    ASSERT_TRUE(
        LoadUserHive(platform_, c.machine, std::string(c.folder) + "\\NTUSER.DAT", kMbrownSid));
    EXPECT_EQ(IsLastUserLoggedOn(platform_, c.machine), c.loggedOn) << c.machine;
    EXPECT_TRUE(UnloadUserHive(platform_, c.machine, kMbrownSid));
  }
  EXPECT_TRUE(IsLastUserLoggedOn(platform_, "XP01"));
}

TEST_F(LogonTest, LoadingAHiveThatIsThereIsRefused) {
  std::string hive;
  ASSERT_TRUE(GetUserHivePath(platform_, "XP01", kJsmithSid, hive));
  EXPECT_FALSE(LoadUserHive(platform_, "XP01", hive, kJsmithSid));
  EXPECT_EQ(GetLastErrorText(),
            std::string("The Hive for user: ") + kJsmithSid + " is already loaded.");
  EXPECT_EQ(GetLastErrorCode(), kVktErrorOwnText);

  ASSERT_TRUE(GetUserHivePath(platform_, "VISTA01", kMbrownSid, hive));
  ASSERT_TRUE(LoadUserHive(platform_, "VISTA01", hive, kMbrownSid));
  EXPECT_FALSE(LoadUserHive(platform_, "VISTA01", hive, kMbrownSid));
  EXPECT_EQ(GetLastErrorText(),
            std::string("The Hive for user: ") + kMbrownSid + " is already loaded.");
  EXPECT_TRUE(UnloadUserHive(platform_, "VISTA01", kMbrownSid));
}

TEST_F(LogonTest, FailedLoadsAndUnloadsLeaveNothingMounted) {
  const auto before = lab_->UserHives("VISTA01");
  EXPECT_FALSE(LoadUserHive(platform_, "VISTA01", "C:\\Users\\nobody\\ntuser.dat", kMbrownSid));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorPathNotFound);
  EXPECT_FALSE(LoadUserHive(platform_, "OFFLINE01", "C:\\x\\ntuser.dat", kMbrownSid));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
  EXPECT_EQ(lab_->UserHives("VISTA01"), before);

  EXPECT_FALSE(UnloadUserHive(platform_, "VISTA01", kMbrownSid));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorFileNotFound);
  // The interactive user's own hive belongs to Windows.
  EXPECT_FALSE(UnloadUserHive(platform_, "XP01", kJsmithSid));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorAccessDenied);
}

TEST_F(LogonTest, WorkersAskTheirMachinesInParallel) {
  struct Case {
    const char* machine;
    bool loggedOn;
    const char* sid;
  };
  const Case cases[] = {{"XP01", true, kJsmithSid},
                        {"VISTA01", false, kMbrownSid},
                        {"NT4SRV", true, kAdministratorSid},
                        {"W2K01", true, kJsmithSid}};
  std::vector<std::thread> workers;
  std::vector<int> failures(std::size(cases), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    workers.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) {
        std::string user, domain, sid;
        const bool loggedOn = GetLoggedOnUser(platform_, cases[i].machine, user, domain, sid);
        if (loggedOn != cases[i].loggedOn || sid != cases[i].sid) ++failures[i];
      }
    });
  }
  for (auto& worker : workers)
    worker.join();
  EXPECT_EQ(failures, std::vector<int>(std::size(cases), 0));
}

}  // namespace
}  // namespace lw::adminlib::test
