#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/shelllink/FileShellLink.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32ShellLink.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::win32 {
namespace {

// Links with the same fields from the shell's own object and from our writer. The files are
// left in LW_LINK_COMPARE_DIR, where compare-links.sh reads both back with lnkinfo.
struct LinkCase {
  const char* name;
  ShellLinkFields fields;
};

std::vector<LinkCase> Cases(const std::string& folder) {
  const std::string target = folder + "\\Target App.exe";
  ShellLinkFields full;
  full.targetPath = target;
  full.arguments = "/s \"a b\"";
  full.workingDirectory = folder;
  full.description = "Notepad Link für alle";
  full.iconLocation = folder + "\\Target App.exe";
  full.iconIndex = 2;
  full.showCommand = 3;
  full.hotKey = 0x0641;  // Shift+A
  ShellLinkFields minimized;
  minimized.targetPath = target;
  minimized.showCommand = 2;
  ShellLinkFields plain;
  plain.targetPath = target;
  return {{"full", full}, {"minimized", minimized}, {"plain", plain}};
}

TEST(Win32ShellLinkTest, TheShellAndOurWriterSaveTheSameFields) {
  const char* folderVariable = std::getenv("LW_LINK_COMPARE_DIR");
  if (!folderVariable || !*folderVariable) {
    GTEST_SKIP() << "LW_LINK_COMPARE_DIR names no folder for the link comparison";
  }
  const std::string folder = folderVariable;
  auto files = std::make_shared<Win32Files>();
  files->CreateDirectory(folder);
  ASSERT_EQ(files->WriteWholeFile(folder + "\\Target App.exe", std::vector<std::uint8_t>{'M', 'Z'}),
            kErrorSuccess);
  Win32ShellLink shell;
  shelllink::FileShellLink ours(files);
  for (const LinkCase& link : Cases(folder)) {
    EXPECT_EQ(shell.Save(link.fields, folder + "\\" + link.name + ".shell.lnk"), kErrorSuccess)
        << link.name;
    EXPECT_EQ(ours.Save(link.fields, folder + "\\" + link.name + ".ours.lnk"), kErrorSuccess)
        << link.name;
  }
}

TEST(Win32ShellLinkTest, AFolderThatDoesNotExistFailsTheSave) {
  const lw::test::TempDir temp;
  ShellLinkFields fields;
  fields.targetPath = "C:\\windows\\notepad.exe";
  Win32ShellLink shell;
  EXPECT_NE(shell.Save(fields, temp.str() + "\\missing\\x.lnk"), kErrorSuccess);
  const std::string path = temp.str() + "\\x.lnk";
  ASSERT_EQ(shell.Save(fields, path), kErrorSuccess);
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace lw::platform::win32
