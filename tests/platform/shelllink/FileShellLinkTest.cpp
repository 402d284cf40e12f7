#include "platform/shelllink/FileShellLink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/Platform.h"
#include "tests/platform/lab/LabFixture.h"
#include "tests/platform/shelllink/LinkFileReading.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::shelllink {
namespace {

using test::U32At;
using test::U64At;

constexpr const char* kLinkOnShare = "\\\\XP01\\C$\\Documents and Settings\\jsmith\\Notepad.lnk";

class FileShellLinkTest : public lab::LabFixture {
 protected:
  std::filesystem::path LinkOnDisk() const {
    return folder / "XP01" / "C" / "Documents and Settings" / "jsmith" / "Notepad.lnk";
  }

  static ShellLinkFields Notepad(const std::string& target) {
    ShellLinkFields fields;
    fields.targetPath = target;
    fields.workingDirectory = "C:\\WINDOWS\\";
    fields.description = "Notepad";
    return fields;
  }
};

TEST_F(FileShellLinkTest, WritesThroughTheShareAndRecordsTheTargetAsThisComputerSeesIt) {
  FileShellLink link(files);
  ASSERT_EQ(link.Save(Notepad("C:\\WINDOWS\\notepad.exe"), kLinkOnShare), kErrorSuccess);

  ASSERT_TRUE(std::filesystem::is_regular_file(LinkOnDisk()));
  test::LnkInfo info = test::RunLnkInfo(LinkOnDisk());
  ASSERT_EQ(info.exitCode, 0) << info.output;
  EXPECT_EQ(info.values["Local path"], "C:\\WINDOWS\\notepad.exe");
  EXPECT_EQ(info.values["Description"], "Notepad");

  // C: of the link's author is the lab's local computer.
  const auto target = folder / "ADMINPC" / "C" / "WINDOWS" / "notepad.exe";
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  const std::vector<std::uint8_t> bytes = lw::test::ReadBytes(LinkOnDisk());
  EXPECT_EQ(U32At(bytes, test::kAttributesAt),
            files->GetFileAttributes("C:\\WINDOWS\\notepad.exe"));
  EXPECT_EQ(U32At(bytes, test::kFileSizeAt), static_cast<std::uint32_t>(status.st_size));
  EXPECT_EQ(U64At(bytes, test::kWriteTimeAt),
            static_cast<std::uint64_t>(status.st_mtime + 11644473600LL) * 10000000ULL);
  EXPECT_EQ(U64At(bytes, test::kCreationTimeAt), 0u);

  // Saving again replaces the file.
  ShellLinkFields other = Notepad("C:\\WINDOWS\\system32\\cmd.exe");
  other.description = "";
  ASSERT_EQ(link.Save(other, kLinkOnShare), kErrorSuccess);
  test::LnkInfo replaced = test::RunLnkInfo(LinkOnDisk());
  EXPECT_EQ(replaced.values["Local path"], "C:\\WINDOWS\\system32\\cmd.exe");
  EXPECT_EQ(replaced.values.count("Description"), 0u);
}

TEST_F(FileShellLinkTest, TargetsThatCannotBeLookedAtAreRecordedAsPlainFiles) {
  struct Case {
    const char* target;
    bool known;
  };
  const std::vector<Case> cases = {
      {"C:\\WINDOWS\\notepad.exe", true},  {"\\\\XP01\\C$\\WINDOWS\\notepad.exe", true},
      {"C:\\WINDOWS\\missing.exe", false}, {"%windir%\\notepad.exe", false},
      {"\\\\NOWHERE\\C$\\app.exe", false},
  };
  FileShellLink link(files);
  for (const Case& c : cases) {
    ASSERT_EQ(link.Save(Notepad(c.target), kLinkOnShare), kErrorSuccess) << c.target;
    const std::vector<std::uint8_t> bytes = lw::test::ReadBytes(LinkOnDisk());
    if (c.known) {
      EXPECT_NE(U32At(bytes, test::kFileSizeAt), 0u) << c.target;
      EXPECT_NE(U64At(bytes, test::kWriteTimeAt), 0u) << c.target;
    } else {
      EXPECT_EQ(U32At(bytes, test::kAttributesAt), 0x80u) << c.target;
      EXPECT_EQ(U32At(bytes, test::kFileSizeAt), 0u) << c.target;
      EXPECT_EQ(U64At(bytes, test::kWriteTimeAt), 0u) << c.target;
    }
  }
}

TEST_F(FileShellLinkTest, SaveFailsAsTheShareAnswers) {
  FileShellLink link(files);
  const ShellLinkFields fields = Notepad("C:\\WINDOWS\\notepad.exe");
  EXPECT_EQ(link.Save(fields, "\\\\XP01\\C$\\No Such Folder\\Notepad.lnk"), kErrorPathNotFound);
  EXPECT_EQ(link.Save(fields, "\\\\NOWHERE\\C$\\Notepad.lnk"), kErrorBadNetPath);
  // What the format cannot hold is refused before anything is written.
  ShellLinkFields tooLong = fields;
  tooLong.targetPath = "%windir%\\" + std::string(300, 'x');
  EXPECT_EQ(link.Save(tooLong, kLinkOnShare), kErrorFilenameExcedRange);
  EXPECT_FALSE(std::filesystem::exists(LinkOnDisk()));
}

TEST_F(FileShellLinkTest, ThePlatformOfALabWritesLinksOnItsShares) {
  PlatformOptions options;
  options.labFolder = folder.string();
  options.configFolder = (temp.path() / "config").string();
  const std::shared_ptr<Platform> platform = CreatePlatform(options);
  ASSERT_NE(platform->shellLink, nullptr);
  ASSERT_EQ(platform->shellLink->Save(Notepad("%windir%\\notepad.exe"), kLinkOnShare),
            kErrorSuccess);
  test::LnkInfo info = test::RunLnkInfo(LinkOnDisk());
  ASSERT_EQ(info.exitCode, 0) << info.output;
  EXPECT_EQ(info.values["Environment variables location"], "%windir%\\notepad.exe");
}

}  // namespace
}  // namespace lw::platform::shelllink
