/*
 * Runs the whole platform with the SMB backend against the Samba test network. SmbPlatform builds
 * a Platform from the administrator's credential and the network's client configuration, with a
 * temporary config folder. The tests then reach the platform's link writer, files, NetApi and WMI
 * facilities, and check results on the server's own folder or against the host's clock. Host paths
 * are also checked, since the same files facility serves both UNC and local paths.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "platform/Platform.h"
#include "tests/platform/shelllink/LinkFileReading.h"
#include "tests/platform/smb/SambaNetwork.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::smb {
namespace {

using test::SambaNetwork;

std::shared_ptr<Platform> SmbPlatform(const SambaNetwork& network,
                                      const lw::test::TempDir& config) {
  // Each platform gets a config folder of its own, so tests do not share state through it.
  PlatformOptions options;
  options.configFolder = config.str();
  SmbPlatformOptions smb;
  smb.domain = network.administrator.domain;
  smb.user = network.administrator.user;
  smb.password = network.administrator.password;
  smb.clientConfiguration = network.clientConfiguration();
  // Setting options.smb is what makes CreatePlatform build the SMB backend here.
  options.smb = smb;
  return CreatePlatform(options);
}

// The chosen backend writes a link onto a machine's share, and an independent reader reads it
// back from the server's own folder.
TEST(SmbPlatformNetworkTest, ALinkSavedThroughThePlatformLandsOnTheMachine) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  lw::test::TempDir config;
  auto platform = SmbPlatform(network, config);
  // All four facilities must be present, and the lab must be absent because this is not the lab
  // backend.
  ASSERT_TRUE(platform->registry && platform->services && platform->security && platform->files);
  EXPECT_FALSE(platform->lab);

  const std::string machine = network.machines[0];
  ShellLinkFields fields;
  fields.targetPath = R"(C:\Windows\System32\notepad.exe)";
  fields.workingDirectory = R"(C:\Windows\System32)";
  fields.description = "Notepad over SMB";
  // The process id makes the link name unique to this run, so a link left behind by an earlier run
  // does not get in the way.
  const std::string name = "Notepad " + std::to_string(::getpid()) + ".lnk";
  ASSERT_EQ(
      platform->shellLink->Save(fields, "\\\\" + machine + R"(\C$\Users\Public\Desktop\)" + name),
      kErrorSuccess);
  const std::filesystem::path onServer = network.Drive(machine) / "Users/Public/Desktop" / name;
  ASSERT_TRUE(std::filesystem::exists(onServer));
  const shelllink::test::LnkInfo info = shelllink::test::RunLnkInfo(onServer);
  // The independent reader may be unavailable on the host. The test then only checks that the file
  // exists, and the content checks run only when the reader ran.
  if (info.ran) {
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("notepad.exe"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Notepad over SMB"), std::string::npos) << info.output;
  }
  // The link is removed through the platform's own files, which also tests delete over SMB.
  EXPECT_EQ(platform->files->DeleteFile("\\\\" + machine + R"(\C$\Users\Public\Desktop\)" + name),
            kErrorSuccess);

  // A host path still reaches the host's own files.
  const std::string local = (config.path() / "local.txt").string();
  EXPECT_EQ(platform->files->WriteWholeFile(local, std::vector<std::uint8_t>{'x'}), kErrorSuccess);
  EXPECT_EQ(lw::test::ReadText(local), "x");
  // A host folder with a name joined by a backslash, as the program joins them (a Directory
  // Copy's source), is the same folder.
  std::vector<FindData> found;
  // The host folder and the pattern are joined with a backslash, even though the folder itself
  // uses host separators.
  ASSERT_EQ(platform->files->FindFiles(config.str() + "\\*.txt", &found), kErrorSuccess);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "local.txt");
  EXPECT_NE(platform->files->GetFileAttributes(config.str() + "\\local.txt"),
            kInvalidFileAttributes);
}

TEST(SmbPlatformNetworkTest, TheMachinesTimeOfDayIsToday) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  lw::test::TempDir config;
  auto platform = SmbPlatform(network, config);
  TimeOfDayInfo info;
  // The machine is passed with a leading \\, as Windows callers pass server names.
  ASSERT_EQ(platform->netApi->RemoteTOD("\\\\" + network.machines[0], &info), kErrorSuccess);
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The machine runs on this host's clock.
  EXPECT_EQ(info.year, static_cast<std::uint32_t>(utc.tm_year + 1900));
  EXPECT_LE(info.hours, 23u);
  EXPECT_GE(info.day, 1u);
  // This backend reports kErrorNotSupported for workstation transports instead of an empty list.
  EXPECT_EQ(platform->netApi->WkstaTransportEnum(network.machines[0], nullptr), kErrorNotSupported);
}

TEST(SmbPlatformNetworkTest, WmiSaysItIsNotAvailableRatherThanAnsweringFalsely) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  lw::test::TempDir config;
  auto platform = SmbPlatform(network, config);
  const WmiResult result =
      platform->wmi->QueryFirst(network.machines[0], "SELECT * FROM Win32_OperatingSystem");
  // The status and its exact message are both checked, so a change to the text also fails this
  // test.
  EXPECT_EQ(result.status, WmiStatus::NotAvailable);
  EXPECT_EQ(result.message, "not available over the SMB backend");
}

}  // namespace
}  // namespace lw::platform::smb
