#include <gtest/gtest.h>

#include "adminlib/ProfileExports.h"
#include "adminlib/Profiles.h"
#include "tests/adminlib/profiles/ProfilesFixture.h"

namespace lw::adminlib::test {
namespace {

using platform::HKey;
using platform::RegType;

class ProfileFoldersTest : public ProfilesFixture {
 protected:
  void SetProfileImagePath(const std::string& machine, const std::string& sid,
                           const std::string& path) {
    SetText(machine, std::string(kProfileListKey) + "\\" + sid, "ProfileImagePath", path,
            RegType::ExpandSz);
  }
};

TEST_F(ProfileFoldersTest, ProfileFolderIsExpandedWithTheMachinesVariables) {
  struct Case {
    const char* machine;
    const char* sid;
    const char* path;
  };
  for (const Case& c : {
           Case{"XP01", kJsmithSid, "C:\\Documents and Settings\\jsmith.CORP"},
           Case{"\\\\VISTA01", kMbrownSid, "C:\\Users\\mbrown"},
           Case{"NT4SRV", kAdministratorSid, "C:\\WINNT\\Profiles\\Administrator"},
           Case{"VISTA01", "S-1-5-18", "C:\\Windows\\system32\\config\\systemprofile"},
           Case{"", kAdministratorSid, "C:\\Documents and Settings\\Administrator"},  // ADMINPC
       }) {
    std::string path;
    EXPECT_TRUE(VktGetProfileImagePath(platform_, c.machine, c.sid, path)) << c.machine;
    EXPECT_EQ(path, c.path) << c.machine;
  }

  std::string path = "stale";
  EXPECT_FALSE(VktGetProfileImagePath(platform_, "XP01", kMbrownSid, path));
  EXPECT_EQ(path, "");
  EXPECT_EQ(GetLastErrorText(), std::string("The registry key \"\\") + kProfileListKey + "\\" +
                                    kMbrownSid + "\" cannot be opened or does not exist.");

  DeleteValue("XP01", std::string(kProfileListKey) + "\\" + kJsmithSid, "ProfileImagePath");
  EXPECT_FALSE(VktGetProfileImagePath(platform_, "XP01", kJsmithSid, path));

  SetProfileImagePath("XP01", kJsmithSid, "%HOMEDRIVE%\\jsmith");
  EXPECT_FALSE(VktGetProfileImagePath(platform_, "XP01", kJsmithSid, path));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorNoToken);
}

TEST_F(ProfileFoldersTest, ProfilesDirectoryWithOrWithoutTrailingBackslash) {
  for (const char* stored : {"%SystemDrive%\\Users\\mbrown", "%SystemDrive%\\Users\\mbrown\\"}) {
    SetProfileImagePath("VISTA01", kMbrownSid, stored);
    std::string path;
    EXPECT_TRUE(VktGetProfilesDirectory(platform_, "VISTA01", kMbrownSid, path)) << stored;
    EXPECT_EQ(path, "C:\\Users") << stored;
    std::string hive;
    EXPECT_TRUE(GetUserHivePath(platform_, "VISTA01", kMbrownSid, hive)) << stored;
    EXPECT_EQ(hive, "C:\\Users\\mbrown\\ntuser.dat") << stored;
  }

  SetProfileImagePath("VISTA01", kMbrownSid, "mbrown");
  std::string path = "stale";
  EXPECT_FALSE(VktGetProfilesDirectory(platform_, "VISTA01", kMbrownSid, path));
  EXPECT_EQ(path, "");

  std::string hive = "stale";
  EXPECT_FALSE(GetUserHivePath(platform_, "VISTA01", kJsmithSid, hive));
  EXPECT_EQ(hive, "");
}

TEST_F(ProfileFoldersTest, ProfileSidsOfTheLoadedProfiles) {
  std::vector<std::string> list = {"stale"};
  EXPECT_TRUE(GetProfileSidList(platform_, list, "XP01"));
  EXPECT_EQ(list, std::vector<std::string>{kJsmithSid});

  // Nobody at VISTA01: only the system's hives, which are no user profiles.
  EXPECT_FALSE(GetProfileSidList(platform_, list, "VISTA01"));
  EXPECT_TRUE(list.empty());
  ASSERT_TRUE(LoadUserHive(platform_, "VISTA01", "C:\\Users\\mbrown\\NTUSER.DAT", kMbrownSid));
  EXPECT_TRUE(GetProfileSidList(platform_, list, "\\\\VISTA01"));
  EXPECT_EQ(list, std::vector<std::string>{kMbrownSid});
  ASSERT_TRUE(UnloadUserHive(platform_, "VISTA01", kMbrownSid));

  // A loaded hive without a profile on that machine is left out.
  DeleteKeyTree("XP01", std::string(kProfileListKey) + "\\" + kJsmithSid);
  EXPECT_FALSE(GetProfileSidList(platform_, list, "XP01"));

  EXPECT_TRUE(GetProfileSidList(platform_, list, ""));
  EXPECT_EQ(list, std::vector<std::string>{kAdministratorSid});
  EXPECT_FALSE(GetProfileSidList(platform_, list, "OFFLINE01"));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
}

TEST_F(ProfileFoldersTest, ExportsAreFoundByTheirExactNames) {
  EXPECT_EQ(FindProgramExport("VktGetProfileImagePath"), &VktGetProfileImagePath);
  EXPECT_EQ(FindProgramExport("VktGetProfilesDirectory"), &VktGetProfilesDirectory);
  for (const char* name : {"vktgetprofileimagepath", "GetUserHivePath", "", "VktGetProfile"}) {
    EXPECT_EQ(FindProgramExport(name), nullptr) << name;
  }
}

TEST_F(ProfileFoldersTest, ShellFolderValueCodes) {
  const std::string system = kVersionKey;
  struct Case {
    const char* machine;
    HKey root;
    std::string key;
    const char* suffix;
    const char* value;
    int code;
    const char* path;
  };
  const Case cases[] = {
      {"XP01", platform::kHKeyLocalMachine, kShellFoldersKey, "", "Common Desktop", 0,
       "C:\\Documents and Settings\\All Users\\Desktop"},
      {"XP01", platform::kHKeyLocalMachine, system, "\\System32", "SystemRoot", 0,
       "C:\\WINDOWS\\System32"},
      {"", platform::kHKeyLocalMachine, system, "", "SystemRoot", 0, "C:\\WINDOWS"},
      {"XP01", platform::kHKeyUsers, kShellFoldersKey, "", "Desktop", 0,
       "C:\\Documents and Settings\\jsmith.CORP\\Desktop"},
      {"XP01", platform::kHKeyLocalMachine, kShellFoldersKey, "", "No Such Folder", 2, ""},
      {"XP01", platform::kHKeyLocalMachine, "SOFTWARE\\NoSuchKey", "", "x", 3, ""},
      {"OFFLINE01", platform::kHKeyLocalMachine, kShellFoldersKey, "", "Common Desktop", 3, ""},
      {"VISTA01", platform::kHKeyUsers, kShellFoldersKey, "", "Desktop", 1, ""},
      {"XP01", kProfileFunctionRoot, "", "", "VktGetProfileImagePath", 0,
       "C:\\Documents and Settings\\jsmith.CORP"},
      {"XP01", kProfileFunctionRoot, "", "", "VktGetProfilesDirectory", 0,
       "C:\\Documents and Settings"},
      {"XP01", kProfileFunctionRoot, "", "", "NoSuchExport", 3, ""},
      {"VISTA01", kProfileFunctionRoot, "", "", "VktGetProfileImagePath", 1, ""},
  };
  for (const Case& c : cases) {
    std::string path = "stale";
    EXPECT_EQ(ReadShellFolderValue(platform_, c.machine, c.root, c.key, path, c.suffix, c.value),
              c.code)
        << c.machine << " " << c.value;
    EXPECT_EQ(path, c.path) << c.machine << " " << c.value;
  }
}

TEST_F(ProfileFoldersTest, ShellFolderValueFailuresOfTheValueAndTheProfileFunction) {
  SetText("XP01", kVersionKey, "SystemRoot", "");
  std::string path = "stale";
  EXPECT_EQ(ReadShellFolderValue(platform_, "XP01", platform::kHKeyLocalMachine, kVersionKey, path,
                                 "\\System32", "SystemRoot"),
            kShellFolderEmpty);
  EXPECT_EQ(path, "") << "a suffix alone is no folder";

  SetValue("XP01", kVersionKey, "SystemRoot", {RegType::Dword, {1, 0, 0, 0}});
  EXPECT_EQ(ReadShellFolderValue(platform_, "XP01", platform::kHKeyLocalMachine, kVersionKey, path,
                                 "", "SystemRoot"),
            kShellFolderEmpty);

  DeleteValue("XP01", std::string(kProfileListKey) + "\\" + kJsmithSid, "ProfileImagePath");
  EXPECT_EQ(ReadShellFolderValue(platform_, "XP01", kProfileFunctionRoot, "", path, "",
                                 "VktGetProfileImagePath"),
            kShellFolderFailed);
  EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace lw::adminlib::test
