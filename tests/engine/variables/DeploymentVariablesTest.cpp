#include <gtest/gtest.h>

#include <string>

#include "engine/variables/DeploymentVariables.h"
#include "engine/variables/DestinationFolder.h"
#include "engine/variables/FolderTable.h"
#include "engine/variables/ProfileFolders.h"
#include "engine/variables/UserDestination.h"
#include "tests/engine/variables/VariablesFixture.h"

namespace lw::engine::test {
namespace {

constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

struct Expected {
  const char* name;
  const char* value;
};

void ExpectVariables(const DeploymentVariables& v, std::initializer_list<Expected> expected) {
  for (const Expected& e : expected) {
    const std::string* value = FindVariable(v, e.name);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_EQ(*value, e.value) << e.name;
  }
}

class DeploymentVariablesTest : public VariablesFixture {
 protected:
  // Windows keeps these; the fixture's hives leave them out.
  void AddFontsAndX86Folders() {
    SetUserText("XP01", kJsmithSid, kShellFoldersKey, "Fonts", "C:\\WINDOWS\\Fonts");
    SetUserText("ADMINPC", kAdministratorSid, kShellFoldersKey, "Fonts", "C:\\WINDOWS\\Fonts");
    SetText("ADMINPC", kVersionKey, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
    SetText("VISTA01", kVersionKey, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
  }
};

TEST_F(DeploymentVariablesTest, LoggedOnUserOfAnXpMachine) {
  const DeploymentVariables v = ResolveDeploymentVariables(platform_, "XP01", true, "XP");
  EXPECT_EQ(v.machine, "XP01");
  EXPECT_EQ(v.installDrive, "C");
  // The stale profile folder "jsmith" is passed over: its hive is not in use.
  ExpectVariables(
      v,
      {
          {"%rootdir%", "\\\\XP01\\C$"},
          {"%windir%", "\\\\XP01\\C$\\WINDOWS"},
          {"%winsysdir%", "\\\\XP01\\C$\\WINDOWS\\System32"},
          {"%programfilesdir%", "\\\\XP01\\C$\\Program Files"},
          {"%programfilesdirx86%", ""},
          {"%profilecurr%", "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP"},
          {"%profileall%", "\\\\XP01\\C$\\Documents and Settings\\All Users"},
          {"%desktopdirectory%", "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\Desktop"},
          {"%commondesktopdirectory%", "\\\\XP01\\C$\\Documents and Settings\\All Users\\Desktop"},
          {"%cookiesdir%", "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\Cookies"},
          {"%fonts%", ""},  // the user's hive has no Fonts value
      });
  EXPECT_EQ(v.userTemp, "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\Local Settings\\Temp");
  EXPECT_EQ(v.userQuickLaunch,
            "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\Application Data\\Microsoft\\"
            "Internet Explorer\\Quick Launch");
  EXPECT_EQ(GetUserProfileName(platform_, "XP01"), "jsmith.CORP");
  EXPECT_EQ(GetAllUsersPartName(platform_, "XP01"), "All Users");
}

TEST_F(DeploymentVariablesTest, WithoutAUserPerUserFoldersAreEmptyAndCommonOnesStay) {
  // Nobody is logged on at VISTA01 and the last user's hive is not mounted. The administrator's
  // own desktop must not stand in for a user of the machine.
  SetUserText("ADMINPC", kAdministratorSid, kShellFoldersKey, "DeskTop",
              "C:\\Documents and Settings\\admin.adminpc\\Desktop");
  const DeploymentVariables v = ResolveDeploymentVariables(platform_, "VISTA01", false, "VISTA");
  ExpectVariables(v, {
                         {"%desktopdirectory%", ""},
                         {"%startupcurrentuser%", ""},
                         {"%cookiesdir%", ""},
                         {"%admintools%", ""},
                         {"%profilecurr%", ""},
                         {"%commondesktopdirectory%", "\\\\VISTA01\\C$\\Users\\Public\\Desktop"},
                         {"%commonprograms%",
                          "\\\\VISTA01\\C$\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
                         {"%windir%", "\\\\VISTA01\\C$\\Windows"},
                     });
  EXPECT_EQ(v.userTemp, "");
  EXPECT_EQ(v.userQuickLaunch, "");
  EXPECT_EQ(DestinationFolder("rsfDeskTop", v), "");
}

TEST_F(DeploymentVariablesTest, ExactlyThePerUserNamesAreEmptyWithoutAUser) {
  // The names the worker refuses without a user are those whose folders only a user has.
  AddFontsAndX86Folders();
  const DeploymentVariables v = ResolveDeploymentVariables(platform_, "VISTA01", false, "VISTA");
  for (const char* name : DestinationFolderNames)
    EXPECT_EQ(DestinationFolder(name, v).empty(), IsPerUserDestination(name)) << name;
  EXPECT_FALSE(IsPerUserDestination("rsfdesktop"));
}

TEST_F(DeploymentVariablesTest, VistaMachineWithTheLastUsersHiveMounted) {
  MountMbrown();
  DeploymentVariables v = ResolveDeploymentVariables(platform_, "VISTA01", false, "VISTA");
  ExpectVariables(v, {
                         {"%profilecurr%", "\\\\VISTA01\\C$\\Users\\mbrown"},
                         {"%profileall%", "\\\\VISTA01\\C$\\Users\\Public"},
                         {"%windir%", "\\\\VISTA01\\C$\\Windows"},
                         {"%commondesktopdirectory%", "\\\\VISTA01\\C$\\Users\\Public\\Desktop"},
                         // No "ProgramFilesDir (x86)" anywhere: found nothing, so no fallback.
                         {"%programfilesdir%", ""},
                     });
  EXPECT_EQ(v.userTemp, "\\\\VISTA01\\C$\\Users\\mbrown\\AppData\\Local\\Temp");
  EXPECT_EQ(GetUserProfileName(platform_, "VISTA01"), "mbrown");
  EXPECT_EQ(GetAllUsersPartName(platform_, "VISTA01"), "Public");
  // The per-user rows are read below the last user's SID in the mounted hive, exactly where a
  // logged-on user's would be.
  EXPECT_EQ(v.desktopDirectory, "\\\\VISTA01\\C$\\Users\\mbrown\\Desktop");
  EXPECT_EQ(DestinationFolder("rsfDeskTop", v), v.desktopDirectory);

  // The administrator's computer never answers for the machine.
  SetText("ADMINPC", kVersionKey, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
  v = ResolveDeploymentVariables(platform_, "VISTA01", false, "VISTA");
  EXPECT_EQ(v.programFilesDir, "");
}

TEST_F(DeploymentVariablesTest, AFailingLookupTakesTheAlternativeOrTheFallback) {
  faulty_->failingValue = "ProgramFilesDir (x86)";
  DeploymentVariables v = ResolveDeploymentVariables(platform_, "VISTA01", true, "VISTA");
  EXPECT_EQ(v.programFilesDir, "\\\\VISTA01\\C$\\Program Files");
  EXPECT_EQ(v.programFilesDirX86, "\\\\VISTA01\\C$\\Program Files");

  faulty_->failingValue = "Common Favorites";
  v = ResolveDeploymentVariables(platform_, "W2K01", false, "W2K");
  EXPECT_EQ(v.commonFavorites, "\\\\W2K01\\C$");
}

TEST_F(DeploymentVariablesTest, ADriveReadThatFailsCallsForTheRetryWhichStillGivesEveryVariable) {
  // The install drive is read before the rules: its failure fails the first pass as a whole.
  // The retry reads it inside the rules, so the same failure costs only the values that need it.
  faulty_->failingValue = "SystemRoot";
  bool usedRetry = false;
  DeploymentVariables v;
  ASSERT_NO_THROW(
      v = ResolveDeploymentVariablesWithRetry(platform_, "XP01", true, "XP", usedRetry));
  EXPECT_TRUE(usedRetry);
  EXPECT_EQ(v.installDrive, "");
  ExpectVariables(
      v, {
             {"%rootdir%", "\\\\XP01\\C$"},
             {"%windir%", "\\\\XP01\\C$\\WINDOWS"},
             {"%desktopdirectory%", "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\Desktop"},
         });

  faulty_->failingValue.clear();
  v = ResolveDeploymentVariablesWithRetry(platform_, "XP01", true, "XP", usedRetry);
  EXPECT_FALSE(usedRetry);
}

TEST_F(DeploymentVariablesTest, AnUnknownInstallDriveLeavesTheRootShareWithoutItsLetter) {
  // No Windows folder is found, so no drive: the share keeps its form without the letter.
  SetText("XP01", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", "");
  const DeploymentVariables empty = ResolveDeploymentVariables(platform_, "XP01", true, "XP");
  EXPECT_EQ(empty.installDrive, "");
  EXPECT_EQ(empty.rootDir, "\\\\XP01\\$");
  EXPECT_EQ(DestinationFolder("rsfRecent", empty), "\\\\XP01\\$");
}

TEST_F(DeploymentVariablesTest, InstallerUserDataSid) {
  EXPECT_EQ(GetInstallerUserDataSid(platform_, "OFFLINE01"), "S-1-5-18");
  SetText("XP01", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-21-9",
          "x", "y");
  EXPECT_EQ(GetInstallerUserDataSid(platform_, "XP01"), "S-1-5-21-9");
}

TEST_F(DeploymentVariablesTest, EveryDestinationNameLeadsIntoTheMachinesShare) {
  AddFontsAndX86Folders();
  MountMbrown();
  SetUserText("VISTA01", kMbrownSid, kShellFoldersKey, "Fonts", "C:\\Windows\\Fonts");
  struct Case {
    const char* machine;
    bool interactive;
    const char* family;
  };
  for (const Case& c : {Case{"XP01", true, "XP"}, Case{"VISTA01", false, "VISTA"}}) {
    const DeploymentVariables v =
        ResolveDeploymentVariables(platform_, c.machine, c.interactive, c.family);
    const std::string share = std::string("\\\\") + c.machine + "\\C$";
    for (const char* name : DestinationFolderNames) {
      const std::string folder = DestinationFolder(name, v);
      EXPECT_TRUE(folder == share || folder.rfind(share + "\\", 0) == 0)
          << c.machine << " " << name << " -> " << folder;
    }
    EXPECT_EQ(DestinationFolder("rsfRecent", v), share);
    EXPECT_EQ(DestinationFolder("rsfDeskTop", v), DestinationFolder("rsfDesktopDirectory", v));
    EXPECT_EQ(DestinationFolder("rsfDeskTop", v), v.desktopDirectory);
    EXPECT_EQ(DestinationFolder("rsfdesktop", v), "");
    EXPECT_EQ(DestinationFolder("", v), "");
  }
}

}  // namespace
}  // namespace lw::engine::test
