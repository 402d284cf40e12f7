#include "adminlib/RemoteEnvironment.h"

#include <gtest/gtest.h>

#include "tests/adminlib/profiles/ProfilesFixture.h"

namespace lw::adminlib::test {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kEnvironmentKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

const Lines kXp01Environment = {
    "%SYSTEMROOT%=C:\\WINDOWS", "%SYSTEMDRIVE%=C:",     "%TMP%=C:\\WINDOWS\\Temp",
    "%TEMP%=C:\\WINDOWS\\Temp", "%WINDIR%=C:\\WINDOWS", "%COMSPEC%=C:\\WINDOWS\\system32\\cmd.exe",
};

class RemoteEnvironmentTest : public ProfilesFixture {};

TEST_F(RemoteEnvironmentTest, SixVariablesFromTheMachinesRegistry) {
  Lines list = {"stale"};
  EXPECT_TRUE(GetRemoteEnvironment(platform_, "XP01", list));
  EXPECT_EQ(list, kXp01Environment);
  EXPECT_TRUE(GetRemoteEnvironment(platform_, "", list));  // ADMINPC
  EXPECT_EQ(list.front(), "%SYSTEMROOT%=C:\\WINDOWS");
}

TEST_F(RemoteEnvironmentTest, EachStepNeedsTheOnesBefore) {
  Lines list;
  EXPECT_FALSE(GetRemoteEnvironment(platform_, "OFFLINE01", list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);

  // windir refers to a variable that is not known yet: comspec is never read.
  SetText("XP01", kEnvironmentKey, "windir", "%ProgramFiles%\\x", platform::RegType::ExpandSz);
  EXPECT_FALSE(GetRemoteEnvironment(platform_, "XP01", list));
  EXPECT_EQ(list, Lines(kXp01Environment.begin(), kXp01Environment.begin() + 4));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorNoToken);

  DeleteKeyTree("XP01", kEnvironmentKey);
  EXPECT_FALSE(GetRemoteEnvironment(platform_, "XP01", list));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(GetLastErrorText(),
            "The registry key \"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SYSTEM\\"
            "CurrentControlSet\\Control\\Session Manager\\Environment\" cannot be opened or does "
            "not exist.");

  DeleteValue("XP01", kVersionKey, "SystemRoot");
  EXPECT_FALSE(GetRemoteEnvironment(platform_, "XP01", list));
  EXPECT_TRUE(list.empty());
}

TEST_F(RemoteEnvironmentTest, ExpansionIgnoresCaseAndReplacesEveryReference) {
  struct Case {
    const char* text;
    bool result;
    const char* expanded;
  };
  for (const Case& c : {
           Case{"%SystemRoot%\\system32", true, "C:\\WINDOWS\\system32"},
           Case{"  %systemroot%\\a;%SYSTEMROOT%\\b  ", true, "C:\\WINDOWS\\a;C:\\WINDOWS\\b"},
           Case{"%SystemDrive%\\Documents and Settings\\%Temp%", true,
                "C:\\Documents and Settings\\C:\\WINDOWS\\Temp"},
           Case{"C:\\Plain\\Path", true, "C:\\Plain\\Path"},
           Case{"100% sure", true, "100% sure"},
           Case{"%NoSuchVar%\\x", false, "%NoSuchVar%\\x"},
           Case{"%SystemDrive%\\%NoSuchVar%", false, "C:\\%NoSuchVar%"},
           Case{"%%", false, "%%"},
       }) {
    std::string text = c.text;
    MarkLastError();
    EXPECT_EQ(ExpandWithEnvironment(kXp01Environment, text), c.result) << c.text;
    EXPECT_EQ(text, c.expanded) << c.text;
    if (!c.result) {
      EXPECT_EQ(GetLastErrorCode(), platform::kErrorNoToken) << c.text;
    }
  }
}

TEST_F(RemoteEnvironmentTest, ValueThatRefersToItselfEnds) {
  std::string text = "%A%";
  EXPECT_FALSE(ExpandWithEnvironment({"%A%=x%A%"}, text));
  EXPECT_EQ(GetLastErrorCode(), kVktErrorCannotExpandVariable);

  // Values may refer to variables already replaced, as long as it ends.
  text = "%A%%B%";
  EXPECT_TRUE(ExpandWithEnvironment({"%A%=x", "%B%=%A%"}, text));
  EXPECT_EQ(text, "xx");
}

TEST_F(RemoteEnvironmentTest, ExpandWithTheMachinesOwnVariables) {
  std::string text = "%SystemRoot%\\notepad.exe";
  EXPECT_TRUE(ExpandRemoteEnvironment(platform_, "\\\\VISTA01", text));
  EXPECT_EQ(text, "C:\\Windows\\notepad.exe");
  text = "%windir%";
  EXPECT_TRUE(ExpandRemoteEnvironment(platform_, "NT4SRV", text));
  EXPECT_EQ(text, "C:\\WINNT");
  text = "%SystemRoot%";
  EXPECT_FALSE(ExpandRemoteEnvironment(platform_, "OFFLINE01", text));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
}

TEST_F(RemoteEnvironmentTest, TheEnvironmentKeyIsReadOnlyForAVariableSystemRootDoesNotGive) {
  DeleteKeyTree("XP01", kEnvironmentKey);
  std::string text = "%SystemDrive%\\Documents and Settings\\%TEMP%";
  EXPECT_TRUE(ExpandRemoteEnvironment(platform_, "XP01", text));
  EXPECT_EQ(text, "C:\\Documents and Settings\\C:\\WINDOWS\\Temp");

  text = "%SystemDrive%\\%windir%";
  MarkLastError();
  EXPECT_FALSE(ExpandRemoteEnvironment(platform_, "XP01", text));
  EXPECT_EQ(text, "%SystemDrive%\\%windir%");
  EXPECT_NE(GetLastErrorText().find("Session Manager\\Environment"), std::string::npos);
}

}  // namespace
}  // namespace lw::adminlib::test
