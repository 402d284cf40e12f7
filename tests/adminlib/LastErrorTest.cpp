#include "adminlib/LastError.h"

#include <gtest/gtest.h>

#include "adminlib/ErrorMessageException.h"
#include "platform/api/WinError.h"
#include "tests/adminlib/ProgramLogFixture.h"

namespace lw::adminlib::test {
namespace {

using LastErrorTest = ProgramLogFixture;

TEST_F(LastErrorTest, WindowsCodeIsRecordedWithSystemTextAndNotLoggedWithoutForceLog) {
  SetLastErrorCode(5, false);
  EXPECT_EQ(GetLastErrorCode(), 5u);
  EXPECT_EQ(GetLastErrorText(), "Access is denied.");
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(LastErrorTest, ForceLogWritesItsTraceEntryOnceThenEveryRecordedError) {
  WithForceLog("/forcelog");
  SetLastErrorCode(5, false);
  SetLastErrorText("Disk gone", false, kVktErrorOwnText);
  EXPECT_EQ(LogText(),
            "Trace,FORCELOG=True\r\n"
            "Error,Error,ERROR 5: Access is denied.\r\n"
            "Error,Error,ERROR -536739839: Disk gone\r\n");
}

TEST_F(LastErrorTest, ForceLogArgumentLogsWithoutTheSwitchAndWithoutTraceEntry) {
  SetLastErrorCode(2, true);
  EXPECT_EQ(LogText(), "Error,Error,ERROR 2: The system cannot find the file specified.\r\n");
}

TEST_F(LastErrorTest, LibraryCodesHaveTheirFixedTextsAndAreLoggedAsSignedNumbers) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0xE0020002, "No Interactive WindowStation available"},
      {0xE0020003, "No Shell exists in registry"},
      {0xE0020004, "The Shell is not running on this system"},
      {0xE0020005, "The Filename contains invalid characters"},
      {0xE0020006, "The Registry Key cannot be read or does not exist"},
      {0xE0020007, "The Registry Value does not exist"},
      {0xE0020008, "The File does not contain a version resource"},
      {0xE0020009, "MAC Address entry not found "},
      {0xE002000A, "Unable to create connect to remote machine"},
      {0xE002000B, "Remote Machine must be of Windows NT/W2K/XP type"},
      {0xE002000C, "Unable to Install the selected Service"},
      {0xE002000D, "Unable to Expand a System Variable"},
      {0xE002000E, "Invalid Variable format, missing token"},
      {0xE002000F, "Unable to Delete Service"},
  };
  for (const auto& [code, text] : cases) {
    SetLastErrorCode(code);
    EXPECT_EQ(GetLastErrorText(), text) << std::hex << code;
  }
  SetLastErrorCode(kVktErrorMacAddressNotFound, true);
  EXPECT_EQ(LogText(), "Error,Error,ERROR -536739831: MAC Address entry not found \r\n");
  // The code that carries a caller's text has no text of its own.
  SetLastErrorCode(kVktErrorOwnText);
  EXPECT_EQ(GetLastErrorText(), platform::WindowsErrorText(kVktErrorOwnText));
}

TEST_F(LastErrorTest, NothingToRecordLeavesTheRecordUnchanged) {
  WithForceLog();
  SetLastErrorText("Kept", false, 1234);
  const std::string logged = LogText();
  SetLastErrorText("", true, 77);
  SetLastErrorText("Ignored", true, 0);
  SetLastErrorCode(0, true);
  EXPECT_EQ(GetLastErrorText(), "Kept");
  EXPECT_EQ(GetLastErrorCode(), 1234u);
  EXPECT_EQ(LogText(), logged);
}

TEST_F(LastErrorTest, TextIsCutTo255Characters) {
  SetLastErrorText(std::string(300, 'x'));
  EXPECT_EQ(GetLastErrorText(), std::string(255, 'x'));
  EXPECT_EQ(GetLastErrorCode(), kVktErrorOwnText);
}

TEST_F(LastErrorTest, FormattedTextAndThreadErrorAreRecorded) {
  SetLastErrorFmt("Service %s answered %d", {"RemoteRegistry", 1056}, 0xE002000C);
  EXPECT_EQ(GetLastErrorText(), "Service RemoteRegistry answered 1056");
  EXPECT_EQ(GetLastErrorCode(), 0xE002000Cu);

  platform::SetThreadLastError(53);
  SetLastOSError();
  EXPECT_EQ(GetLastErrorCode(), 53u);
  EXPECT_EQ(GetLastErrorText(), "The network path was not found.");
  platform::SetThreadLastError(0);
}

TEST_F(LastErrorTest, RaiseLastErrorRecordsTheThreadErrorAndLogsTheException) {
  platform::SetThreadLastError(2);
  try {
    RaiseLastError("Copying", "\\\\XP01\\C$\\x.lnk");
    FAIL() << "no exception";
  } catch (const EErrorMessageException& e) {
    EXPECT_STREQ(e.what(), "The system cannot find the file specified.");
    EXPECT_EQ(e.Context1(), "Copying");
    EXPECT_EQ(e.Context2(), "\\\\XP01\\C$\\x.lnk");
  }
  platform::SetThreadLastError(0);
  EXPECT_EQ(LogText(),
            "Error,The system cannot find the file specified.,Copying,\\\\XP01\\C$\\x.lnk\r\n");

  // Without a thread error the record's text is raised as it stands.
  SetLastErrorText("Earlier failure");
  EXPECT_THROW(
      {
        try {
          RaiseLastError();
        } catch (const EErrorMessageException& e) {
          EXPECT_STREQ(e.what(), "Earlier failure");
          throw;
        }
      },
      EErrorMessageException);
}

TEST_F(LastErrorTest, RecordingSurvivesALogThatCannotBeWritten) {
  InstallProgramLog(platform_, (dir_.path() / "missing" / "x.Log").string());
  SetLastErrorCode(5, true);
  EXPECT_EQ(GetLastErrorText(), "Access is denied.");
}

}  // namespace
}  // namespace lw::adminlib::test
