#include "adminlib/ProgramLog.h"

#include <gtest/gtest.h>

#include "adminlib/ErrorMessageException.h"
#include "adminlib/LastError.h"
#include "platform/api/WinError.h"
#include "tests/adminlib/ProgramLogFixture.h"

namespace lw::adminlib::test {
namespace {

using ProgramLogTest = ProgramLogFixture;

TEST(LogFileNameTest, ExtensionOfTheExecutableIsReplacedByLog) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Linkwright\\Linkwright.exe",
       "C:\\Program Files\\Linkwright\\Linkwright.Log"},
      {"/opt/linkwright/linkwright", "/opt/linkwright/linkwright.Log"},
      {"/opt/link.wright/linkwright", "/opt/link.wright/linkwright.Log"},
      {"C:\\a.b\\run.x.exe", "C:\\a.b\\run.x.Log"},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(ChangeFileExt(path, ".Log"), expected);
}

TEST(ForceLogSwitchTest, OnlyTheWholeSwitchAfterTheProgramCounts) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"lw", "-FORCELOG"}, true},      {{"lw", "/forcelog"}, true},
      {{"lw", "x", "/ForceLog"}, true}, {{"lw", "FORCELOG"}, false},
      {{"lw", "--FORCELOG"}, false},    {{"lw", "-FORCELOG=1"}, false},
      {{"-FORCELOG"}, false},           {{}, false},
  };
  for (const auto& [commandLine, expected] : cases) {
    EXPECT_EQ(HasForceLogSwitch(commandLine), expected) << ::testing::PrintToString(commandLine);
  }
}

TEST_F(ProgramLogTest, EntryIsLevelTitleAndTheNonEmptyTexts) {
  WriteLogEntry(LogLevel::Info, "Title", "one", "", "three");
  WriteLogEntry(LogLevel::Alert, "Only title");
  WriteLogEntry(LogLevel::Trace, "", "a", "b", "c");
  LogError("Failed", "x", "y");
  EXPECT_EQ(LogText(),
            "Info,Title,one,three\r\n"
            "Alert,Only title\r\n"
            "Trace,,a,b,c\r\n"
            "Error,Failed,x,y\r\n");
}

TEST_F(ProgramLogTest, ApiAndLastErrorEntriesCarryTheirErrorTexts) {
  platform::SetThreadLastError(5);
  LogApiError("OpenSCManager", "XP01");
  platform::SetThreadLastError(0);
  SetLastErrorText("No profile");
  LogLastErrorText("Profile", "");
  EXPECT_EQ(LogText(),
            "Error,API Error,OpenSCManager,XP01,Access is denied.\r\n"
            "Error,Error,Profile,No profile\r\n");
}

TEST_F(ProgramLogTest, TraceEntriesOnlyWithForceLog) {
  LogTrace("Hidden", "x");
  LogTraceFmt("Hidden %d", {1});
  EXPECT_EQ(LogText(), "");

  ResetForceLogForTesting();
  WithForceLog();
  LogTrace("Shown", "x");
  LogTraceFmt("Machine %s, stage %d", {"XP01", 3}, "t1", "t2");
  EXPECT_EQ(LogText(),
            "Trace,FORCELOG=True\r\n"
            "Trace,Shown,x\r\n"
            "Trace,Machine XP01, stage 3,t1,t2\r\n");
}

TEST_F(ProgramLogTest, FirstEntryOfARunEmptiesTheLogLaterOnesAppend) {
  lw::test::WriteText(LogPath(), "Error,From the last run\r\n");
  // A run that logs nothing leaves the file as it was.
  UninstallProgramLog();
  InstallProgramLog(platform_);
  UninstallProgramLog();
  EXPECT_EQ(LogText(), "Error,From the last run\r\n");

  InstallProgramLog(platform_);
  LogError("First");
  LogError("Second");
  EXPECT_EQ(LogText(), "Error,First\r\nError,Second\r\n");
}

TEST_F(ProgramLogTest, ExceptionIsLoggedWhenCreatedEvenIfCaught) {
  try {
    RaiseErrorMessage("Stream read error", "Machines.nml");
  } catch (const EErrorMessageException& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  const EErrorMessageException unthrown("Never raised", "a", "b");
  EXPECT_EQ(LogText(), "Error,Stream read error,Machines.nml\r\nError,Never raised,a,b\r\n");
}

TEST_F(ProgramLogTest, WithoutALogNothingIsWrittenAndForceLogWaits) {
  WithForceLog();
  UninstallProgramLog();
  LogError("Lost");
  LogTrace("Lost");
  EXPECT_FALSE(ForceLog());
  const EErrorMessageException quiet("Lost too");
  SetLastErrorCode(5, true);
  EXPECT_FALSE(std::filesystem::exists(LogPath()));

  // The decision is taken once a log exists.
  InstallProgramLog(platform_);
  EXPECT_TRUE(ForceLog());
  EXPECT_EQ(LogText(), "Trace,FORCELOG=True\r\n");
}

TEST_F(ProgramLogTest, ALogFailureReachesTheCallerOfALogHelper) {
  InstallProgramLog(platform_, (dir_.path() / "missing" / "x.Log").string());
  try {
    LogError("Anything");
    FAIL() << "no exception";
  } catch (const LogFileError& e) {
    EXPECT_STREQ(e.what(), "LogVkt CreateFile, Error: The system cannot find the path specified.");
  }
}

}  // namespace
}  // namespace lw::adminlib::test
