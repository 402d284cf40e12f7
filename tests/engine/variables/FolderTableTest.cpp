#include <gtest/gtest.h>

#include <algorithm>

#include "adminlib/AdminPaths.h"
#include "adminlib/ErrorCodes.h"
#include "engine/variables/FolderTable.h"
#include "tests/engine/variables/VariablesFixture.h"

namespace lw::engine::test {
namespace {

TEST(SpecialFolderTableTest, EveryFolderTokenHasARow) {
  for (const adminlib::TShellVarRec& var : adminlib::ShellVarTable) {
    EXPECT_NE(std::find(SpecialFolderIds.begin(), SpecialFolderIds.end(), var.folderId),
              SpecialFolderIds.end())
        << var.token;
  }
  // The rows the profile functions answer, and the two of the program's own.
  EXPECT_EQ(SpecialFolders[28].rootKey, adminlib::kProfileFunctionRoot);
  EXPECT_EQ(SpecialFolders[34].rootKey, adminlib::kProfileFunctionRoot);
  EXPECT_EQ(SpecialFolderIds[28], 40);
  EXPECT_EQ(SpecialFolderIds[34], 62);
  EXPECT_EQ(SpecialFolderIds[36], 64);
  EXPECT_STREQ(SpecialFolders[25].suffix, "\\System32");
}

class SpecialFoldersTest : public VariablesFixture {};

TEST_F(SpecialFoldersTest, FoldersOfTheLoggedOnUserAndTheMachine) {
  struct Case {
    std::size_t row;
    const char* path;
  };
  for (const Case& c : {
           Case{kRowDesktopDirectory, "C:\\Documents and Settings\\jsmith.CORP\\Desktop"},
           Case{0, "C:\\Documents and Settings\\jsmith.CORP\\Desktop"},
           Case{kRowCommonDesktopDirectory, "C:\\Documents and Settings\\All Users\\Desktop"},
           Case{kRowWindows, "C:\\WINDOWS"},
           Case{kRowSystem, "C:\\WINDOWS\\System32"},
           Case{kRowProgramFiles, "C:\\Program Files"},
           Case{28, "C:\\Documents and Settings\\jsmith.CORP"},
           Case{kRowProfiles, "C:\\Documents and Settings"},
       }) {
    std::string path;
    EXPECT_TRUE(GetSpecialFolder(platform_, "\\\\XP01", c.row, path))
        << c.row << " " << adminlib::GetLastErrorText();
    EXPECT_EQ(path, c.path) << c.row;
  }
  EXPECT_EQ(GetWindowsFolder(platform_, "XP01"), "C:\\WINDOWS");
  EXPECT_EQ(GetInstallDrive(platform_, "XP01"), "C");
  EXPECT_EQ(GetWindowsFolderName(platform_, "VISTA01"), "Windows");
  EXPECT_EQ(GetOsFamily(platform_, "XP01"), "XP");
  EXPECT_EQ(GetOsFamily(platform_, "VISTA01"), "VISTA");
  EXPECT_EQ(GetOsFamily(platform_, "W2K01"), "W2K");
  EXPECT_EQ(GetOsFamily(platform_, "NT4SRV"), "NT4");
}

TEST_F(SpecialFoldersTest, MissingFoldersAnswerFalseWithTheirReason) {
  struct Case {
    const char* machine;
    std::size_t row;
    std::uint32_t code;
  };
  for (const Case& c : {
           Case{"VISTA01", kRowDesktopDirectory, platform::kErrorNotLoggedOn},  // nobody there
           Case{"VISTA01", 28, platform::kErrorNotLoggedOn},
           Case{"XP01", kRowProgramFilesX86, platform::kErrorBadNetProvider},  // no such value
           Case{"OFFLINE01", kRowWindows, platform::kErrorRegistryIoFailed},
       }) {
    std::string path = "stale";
    EXPECT_FALSE(GetSpecialFolder(platform_, c.machine, c.row, path)) << c.machine << c.row;
    EXPECT_EQ(path, "");
    EXPECT_EQ(adminlib::GetLastErrorCode(), c.code) << c.machine << " " << c.row;
  }
  EXPECT_EQ(GetInstallDrive(platform_, "OFFLINE01"), "");
}

TEST_F(SpecialFoldersTest, TokensAreExpandedThroughTheTable) {
  const std::string sf = kShellFoldersKey;
  SetUserText("XP01", kJsmithSid, sf, "Fonts", "%userprofile%\\Fonts");
  SetUserText("XP01", kJsmithSid, sf, "Cache", "%SystemDrive%\\Cache");
  std::string path;
  EXPECT_TRUE(GetSpecialFolder(platform_, "XP01", kRowFonts, path));
  EXPECT_EQ(path, "C:\\Documents and Settings\\jsmith.CORP\\Fonts");

  EXPECT_FALSE(GetSpecialFolder(platform_, "XP01", 20, path));
  EXPECT_EQ(path, "");
  EXPECT_EQ(adminlib::GetLastErrorCode(), adminlib::kVktErrorOwnText);
  EXPECT_EQ(adminlib::GetLastErrorText(), "%SystemDrive%\\Cache");

  std::string text = "%WINDIR%\\Fonts and %windir%\\Media";
  EXPECT_TRUE(ExpandFolderTokens(platform_, "XP01", text));
  EXPECT_EQ(text, "C:\\WINDOWS\\Fonts and C:\\WINDOWS\\Media");

  // A token whose folder is missing leaves the text as it was.
  text = "%PROGRAMFILESX86%\\App";
  EXPECT_FALSE(ExpandFolderTokens(platform_, "XP01", text));
  EXPECT_EQ(text, "%PROGRAMFILESX86%\\App");
}

TEST_F(SpecialFoldersTest, AFolderNamingItselfEndsInsteadOfRecursingForever) {
  SetText("XP01", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", "%WINDIR%");
  SetUserText("XP01", kJsmithSid, kShellFoldersKey, "Personal", "%MYPICTURES%\\x");
  SetUserText("XP01", kJsmithSid, kShellFoldersKey, "My Pictures", "%PERSONAL%\\y");
  std::string path = "stale";
  EXPECT_FALSE(GetSpecialFolder(platform_, "XP01", kRowWindows, path));
  EXPECT_EQ(path, "");
  EXPECT_FALSE(GetSpecialFolder(platform_, "XP01", kRowPersonal, path));
  EXPECT_EQ(path, "");
  EXPECT_EQ(GetInstallDrive(platform_, "XP01"), "");
}

}  // namespace
}  // namespace lw::engine::test
