#include "engine/shortcuts/ShellLinkVkt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "adminlib/FileOps.h"
#include "adminlib/LastError.h"
#include "tests/engine/shortcuts/ShortcutsFixture.h"

namespace lw::engine::test {
namespace {

namespace fs = std::filesystem;
namespace sl = platform::shelllink::test;

using ShellLinkVktTest = ShortcutsFixture;

TEST(ShowCmdFromTextTest, OnlyTheExactWordsChangeTheWindowState) {
  const struct {
    const char* text;
    std::uint8_t expected;
  } cases[] = {
      {"Normal", kShowNormal},    {"Minimized", kShowMinimized}, {"Maximized", kShowMaximized},
      {"maximized", kShowNormal}, {"MINIMIZED", kShowNormal},    {"Maximized ", kShowNormal},
      {"", kShowNormal}};
  for (const auto& c : cases)
    EXPECT_EQ(ShowCmdFromText(c.text), c.expected) << c.text;
}

TEST(IsLinkNameInsideFolderTest, SubfoldersPassButNothingThatLeavesTheFolder) {
  for (const char* name :
       {"Notepad", "My.Tool", "Notepad.LNK", R"(Tools\Notepad)", R"(Tools\Sub\Editor.lnk)",
        "..Notes", R"(\Notepad)", R"(\Tools\Notepad)"}) {
    EXPECT_TRUE(IsLinkNameInsideFolder(name)) << name;
  }
  for (const char* name :
       {R"(..\Notepad)", R"(Tools\..\..\Notepad)", "../Notepad", "..", R"(C:\Notepad)", "C:Notepad",
        R"(\\Notepad)", R"(\..\Notepad)", R"(\C:\Notepad)", R"(\)", R"(\\OTHER\C$\Notepad)",
        "/Notepad", R"(Tools\\Notepad)", R"(Tools\)", "", R"(Tools\ .. \x)", R"(. \x)"}) {
    EXPECT_FALSE(IsLinkNameInsideFolder(name)) << name;
  }
}

TEST_F(ShellLinkVktTest, WritesTheLinkFromItsFieldsWithTheTargetForEmptyIconAndFolder) {
  ASSERT_TRUE(CreateShellLink(platform_, R"(%windir%\notepad.exe)", "Notepad", kDesktop, "",
                              "Edits text", kShowMaximized, 0, "", 7, "/p"));
  const auto file = OnDesktop("Notepad.lnk");
  const auto info = ExpectValidLink(file);
  EXPECT_EQ(info.values.at("Environment variables location"), R"(%windir%\notepad.exe)");
  EXPECT_EQ(info.values.at("Working directory"), R"(%windir%\)");
  EXPECT_EQ(info.values.at("Icon location"), R"(%windir%\notepad.exe)");
  EXPECT_EQ(info.values.at("Description"), "Edits text");
  EXPECT_EQ(info.values.at("Command line arguments"), "/p");
  const auto bytes = lw::test::ReadBytes(file);
  EXPECT_EQ(sl::U32At(bytes, sl::kIconIndexAt), 7u);
  EXPECT_EQ(sl::U32At(bytes, sl::kShowCommandAt), 3u);
  EXPECT_EQ(sl::U32At(bytes, sl::kHotKeyAt) & 0xFFFF, 0u);
}

TEST_F(ShellLinkVktTest, AHotKeyGetsControlAndAlt) {
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\WINDOWS\notepad.exe)", "Keyed", kDesktop,
                              R"(C:\Temp)", "", kShowNormal, 'N', R"(C:\WINDOWS\shell32.dll)", 0,
                              ""));
  const auto file = OnDesktop("Keyed.lnk");
  const auto info = ExpectValidLink(file);
  EXPECT_EQ(info.values.at("Working directory"), R"(C:\Temp)");
  EXPECT_EQ(info.values.at("Icon location"), R"(C:\WINDOWS\shell32.dll)");
  EXPECT_EQ(sl::U32At(lw::test::ReadBytes(file), sl::kHotKeyAt) & 0xFFFF, 0x0600u + 'N');
}

TEST_F(ShellLinkVktTest, TheFileNameFollowsTheLinkNameAndMissingFoldersAreCreated) {
  const struct {
    const char* linkName;
    const char* written;
  } cases[] = {{"Notepad.LNK", "Notepad.LNK"},
               {"My.Tool", "My.Tool.lnk"},
               {R"(Tools\Notepad)", "Tools/Notepad.lnk"},
               {R"(Tools\Deep\er\Notepad)", "Tools/Deep/er/Notepad.lnk"},
               // One leading backslash only joins the name to the folder.
               {R"(\Single)", "Single.lnk"},
               {R"(\Tools\Single)", "Tools/Single.lnk"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(CreateShellLink(platform_, R"(%windir%\notepad.exe)", c.linkName, kDesktop, "", "",
                                kShowNormal, 0, "", 0, ""))
        << c.linkName;
    ExpectValidLink(OnDesktop(c.written));
  }
  EXPECT_FALSE(fs::exists(OnDesktop("Notepad.LNK.lnk")));
}

TEST_F(ShellLinkVktTest, TheLookForAnEqualLinkAlsoTellsWhetherItsFolderIsThere) {
  using Calls = std::map<std::string, std::uint64_t>;
  const auto create = [this](const char* name) {
    lab_->ResetCounts();
    EXPECT_TRUE(CreateShellLink(platform_, R"(C:\a.exe)", name, kDesktop, "", "", kShowNormal, 0,
                                "", 0, ""))
        << name;
    return lab_->CallsByName();
  };
  // The common desktop and its parent are missing in the fixture: the failed open showed the
  // first, and creating its parent succeeds, so no folder is looked at.
  EXPECT_EQ(
      create("First"),
      (Calls{
          {"CreateFile", 2}, {"CreateDirectory", 2}, {"WriteFile", 1}, {"CloseHandle (file)", 1}}));
  // Now it is there: the open that found no such link showed it, so it is not looked at again.
  EXPECT_EQ(create("Second"),
            (Calls{{"CreateFile", 2}, {"WriteFile", 1}, {"CloseHandle (file)", 1}}));
  ExpectValidLink(OnDesktop("First.lnk"));
  ExpectValidLink(OnDesktop("Second.lnk"));
}

TEST_F(ShellLinkVktTest, ReplacesAnExistingLink) {
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\a.exe)", "Same", kDesktop, "", "first", kShowNormal,
                              0, "", 0, ""));
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\b.exe)", "Same", kDesktop, "", "second", kShowNormal,
                              0, "", 0, ""));
  EXPECT_EQ(ExpectValidLink(OnDesktop("Same.lnk")).values.at("Description"), "second");
}

TEST_F(ShellLinkVktTest, RefusedLinkNamesWriteAndDeleteNothing) {
  // A file that a name leading out of the desktop would reach.
  const auto outside = lab_->folder() / "XP01" / "C" / "Documents and Settings" / "Victim.lnk";
  lw::test::WriteBytes(outside, {1, 2, 3});
  const std::size_t entriesBefore = static_cast<std::size_t>(std::distance(
      fs::recursive_directory_iterator(lab_->folder()), fs::recursive_directory_iterator()));
  for (const char* name :
       {R"(..\..\Victim)", R"(..\..\Victim.lnk)", R"(C:\Victim)", R"(\\Victim)", R"(\..\..\Victim)",
        R"(\\XP01\C$\Documents and Settings\Victim)", R"(Tools\..\..\..\Victim)"}) {
    adminlib::SetLastErrorCode(0);
    EXPECT_FALSE(CreateShellLink(platform_, R"(C:\a.exe)", name, kDesktop, "", "", kShowNormal, 0,
                                 "", 0, ""))
        << name;
    EXPECT_EQ(adminlib::GetLastErrorCode(), platform::kErrorInvalidName) << name;
    EXPECT_FALSE(DeleteShellLink(platform_, name, kDesktop, false)) << name;
    EXPECT_FALSE(DeleteShellLink(platform_, name, kDesktop, true)) << name;
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(lab_->folder()),
                                                   fs::recursive_directory_iterator())),
            entriesBefore);
}

TEST_F(ShellLinkVktTest, DeleteLooksForTheNameWithItsExtensionReplaced) {
  for (const char* name : {"Notepad", "My.Tool", R"(Tools\Notepad)"})
    ASSERT_TRUE(CreateShellLink(platform_, R"(C:\a.exe)", name, kDesktop, "", "", kShowNormal, 0,
                                "", 0, ""));
  // Notepad.old looks for Notepad.lnk.
  EXPECT_TRUE(DeleteShellLink(platform_, "Notepad.old", kDesktop, false));
  EXPECT_FALSE(fs::exists(OnDesktop("Notepad.lnk")));
  EXPECT_FALSE(DeleteShellLink(platform_, "Notepad", kDesktop, false));
  // My.Tool was written as My.Tool.lnk, but removal looks for My.lnk.
  EXPECT_FALSE(DeleteShellLink(platform_, "My.Tool", kDesktop, false));
  EXPECT_TRUE(fs::exists(OnDesktop("My.Tool.lnk")));
  // A leading backslash finds the link inside the folder too.
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\a.exe)", "Single", kDesktop, "", "", kShowNormal, 0,
                              "", 0, ""));
  EXPECT_TRUE(DeleteShellLink(platform_, R"(\Single)", kDesktop, false));
  EXPECT_FALSE(fs::exists(OnDesktop("Single.lnk")));
  // Removing a link of a subfolder leaves the subfolder.
  EXPECT_TRUE(DeleteShellLink(platform_, R"(Tools\Notepad)", kDesktop, false));
  EXPECT_TRUE(fs::is_directory(OnDesktop("Tools")));
  EXPECT_FALSE(fs::exists(OnDesktop("Tools/Notepad.lnk")));
}

TEST_F(ShellLinkVktTest, DeleteCanRemoveTheEmptiedFolderButNotAFullOne) {
  for (const char* name : {R"(Tools\One)", R"(Tools\Two)"})
    ASSERT_TRUE(CreateShellLink(platform_, R"(C:\a.exe)", name, kDesktop, "", "", kShowNormal, 0,
                                "", 0, ""));
  // The file goes, but the folder still holds Two, so the answer is false.
  EXPECT_FALSE(DeleteShellLink(platform_, R"(Tools\One)", kDesktop, true));
  EXPECT_FALSE(fs::exists(OnDesktop("Tools/One.lnk")));
  EXPECT_TRUE(DeleteShellLink(platform_, R"(Tools\Two)", kDesktop, true));
  EXPECT_FALSE(fs::exists(OnDesktop("Tools")));
}

TEST_F(ShellLinkVktTest, CopyLinkFileReplacesButNeedsTheFolder) {
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\WINDOWS\notepad.exe)", "App", R"(C:\Links)", "",
                              "new", kShowNormal, 0, "", 0, ""));
  // No folder is created for a copy.
  EXPECT_FALSE(CopyLinkFile(platform_, R"(C:\Links\App.lnk)", kDesktop));
  ASSERT_TRUE(adminlib::ForceDirectories(platform_, kDesktop));
  lw::test::WriteBytes(OnDesktop("App.lnk"), {0});
  ASSERT_TRUE(CopyLinkFile(platform_, R"(C:\Links\App.lnk)", kDesktop));
  EXPECT_EQ(ExpectValidLink(OnDesktop("App.lnk")).values.at("Description"), "new");

  EXPECT_TRUE(DeleteLinkFile(platform_, R"(C:\Links\App.lnk)", kDesktop, true));
  EXPECT_FALSE(fs::exists(OnDesktop("App.lnk")));
  EXPECT_FALSE(fs::exists(OnDesktop("")));
  EXPECT_FALSE(DeleteLinkFile(platform_, "App.lnk", kDesktop, false));
}

TEST_F(ShellLinkVktTest, EveryOperationReportsItsChangeAndADryRunOnlyLooks) {
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\WINDOWS\notepad.exe)", "App", R"(C:\Links)", "", "",
                              kShowNormal, 0, "", 0, ""));
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\WINDOWS\notepad.exe)", R"(Suite\Tool)",
                              R"(C:\Links)", "", "", kShowNormal, 0, "", 0, ""));
  using Operation = std::function<bool(LinkChange*)>;
  const auto create = [this](const char* description) {
    return [this, description](LinkChange* change) {
      return CreateShellLink(platform_, R"(%windir%\notepad.exe)", "Editor", kDesktop, "",
                             description, kShowNormal, 0, "", 0, "", change);
    };
  };
  const Operation deleteLink = [this](LinkChange* change) {
    return DeleteShellLink(platform_, "Editor", kDesktop, false, change);
  };
  const Operation copyFile = [this](LinkChange* change) {
    return CopyLinkFile(platform_, R"(C:\Links\App.lnk)", kDesktop, change);
  };
  const Operation deleteFile = [this](LinkChange* change) {
    return DeleteLinkFile(platform_, "App.lnk", kDesktop, false, change);
  };
  const Operation copyTree = [this](LinkChange* change) {
    return CopyLinkDirectory(platform_, R"(C:\Links\Suite)", kDesktop, change);
  };
  const Operation deleteTree = [this](LinkChange* change) {
    return DeleteLinkDirectory(platform_, R"(C:\Links\Suite)", kDesktop, change);
  };
  const struct {
    const char* what;
    Operation operation;
    bool dryRun;
    bool result;
    LinkEffect effect;
    const char* file;  // below the desktop
    bool existsAfter;
  } cases[] = {
      // The copy needs the folder; a dry run fails where the copy would.
      {"copy, no folder", copyFile, true, false, LinkEffect::None, "App.lnk", false},
      {"create, dry", create("one"), true, true, LinkEffect::Written, "Editor.lnk", false},
      {"create", create("one"), false, true, LinkEffect::Written, "Editor.lnk", true},
      {"create again", create("one"), false, true, LinkEffect::Unchanged, "Editor.lnk", true},
      {"create, dry, same", create("one"), true, true, LinkEffect::Unchanged, "Editor.lnk", true},
      {"create, changed", create("two"), false, true, LinkEffect::Written, "Editor.lnk", true},
      {"delete, dry", deleteLink, true, true, LinkEffect::Deleted, "Editor.lnk", true},
      {"delete", deleteLink, false, true, LinkEffect::Deleted, "Editor.lnk", false},
      {"delete again", deleteLink, false, false, LinkEffect::Absent, "Editor.lnk", false},
      {"delete, dry, gone", deleteLink, true, false, LinkEffect::Absent, "Editor.lnk", false},
      {"copy, dry", copyFile, true, true, LinkEffect::Written, "App.lnk", false},
      {"copy", copyFile, false, true, LinkEffect::Written, "App.lnk", true},
      {"copy again", copyFile, false, true, LinkEffect::Unchanged, "App.lnk", true},
      {"delete file, dry", deleteFile, true, true, LinkEffect::Deleted, "App.lnk", true},
      {"delete file", deleteFile, false, true, LinkEffect::Deleted, "App.lnk", false},
      {"delete file again", deleteFile, false, false, LinkEffect::Absent, "App.lnk", false},
      {"copy tree, dry", copyTree, true, true, LinkEffect::Written, "Suite", false},
      {"copy tree", copyTree, false, true, LinkEffect::Written, "Suite", true},
      {"delete tree, dry", deleteTree, true, true, LinkEffect::Deleted, "Suite", true},
      {"delete tree", deleteTree, false, true, LinkEffect::Deleted, "Suite", false},
      {"delete tree again", deleteTree, false, false, LinkEffect::Absent, "Suite", false},
      {"delete tree, dry, gone", deleteTree, true, false, LinkEffect::Absent, "Suite", false},
  };
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& c : cases) {
    if (std::string(c.what) == "copy, dry") {
      ASSERT_TRUE(adminlib::ForceDirectories(platform_, kDesktop));
    }
    const fs::path file = OnDesktop(c.file);
    // A file left alone keeps its old time.
    if (fs::is_regular_file(file)) fs::last_write_time(file, longAgo);
    LinkChange change;
    change.dryRun = c.dryRun;
    EXPECT_EQ(c.operation(&change), c.result) << c.what;
    EXPECT_EQ(change.effect, c.effect) << c.what;
    if (c.effect != LinkEffect::None) {
      EXPECT_EQ(change.path, std::string(kDesktop) + "\\" + c.file) << c.what;
    }
    EXPECT_EQ(fs::exists(file), c.existsAfter) << c.what;
    if (c.effect == LinkEffect::Unchanged) {
      EXPECT_EQ(fs::last_write_time(file), longAgo) << c.what;
    }
  }
}

class LinkDirectoryTest : public ShortcutsFixture {
 protected:
  void SetUp() override {
    ShortcutsFixture::SetUp();
    for (const char* name : {R"(Suite\App)", R"(Suite\Sub\Tool)"})
      ASSERT_TRUE(CreateShellLink(platform_, R"(C:\WINDOWS\notepad.exe)", name, R"(C:\Links)", "",
                                  "", kShowNormal, 0, "", 0, ""));
    ASSERT_EQ(
        platform_.files->WriteWholeFile(R"(C:\Links\Suite\README)", std::vector<std::uint8_t>{'x'}),
        0u);
  }
  fs::path InPrograms(const std::string& relative) const {
    return lab_->folder() / "XP01" / "C" / "Documents and Settings" / "All Users" / "Start Menu" /
           "Programs" / relative;
  }
};

TEST_F(LinkDirectoryTest, CopiesTheTreeUnderItsOwnNameWithoutPeriodlessFiles) {
  ASSERT_TRUE(CopyLinkDirectory(platform_, R"(C:\Links\Suite\)", kPrograms));
  ExpectValidLink(InPrograms("Suite/App.lnk"));
  ExpectValidLink(InPrograms("Suite/Sub/Tool.lnk"));
  EXPECT_FALSE(fs::exists(InPrograms("Suite/README")));
}

TEST_F(LinkDirectoryTest, DeleteRemovesTheTreeAndTheFolderWhenItEndsUpEmpty) {
  ASSERT_TRUE(CopyLinkDirectory(platform_, R"(C:\Links\Suite)", kPrograms));
  EXPECT_TRUE(DeleteLinkDirectory(platform_, R"(C:\Links\Suite)", kPrograms));
  EXPECT_FALSE(fs::exists(InPrograms("Suite")));
  EXPECT_TRUE(fs::is_directory(InPrograms("")));
  // Nothing left to delete.
  EXPECT_FALSE(DeleteLinkDirectory(platform_, R"(C:\Links\Suite)", kPrograms));
}

TEST_F(LinkDirectoryTest, AFileWithoutAPeriodKeepsItsFolder) {
  ASSERT_TRUE(CopyLinkDirectory(platform_, R"(C:\Links\Suite)", kPrograms));
  lw::test::WriteBytes(InPrograms("Suite/README"), {'x'});
  EXPECT_TRUE(DeleteLinkDirectory(platform_, R"(C:\Links\Suite)", kPrograms));
  EXPECT_FALSE(fs::exists(InPrograms("Suite/App.lnk")));
  EXPECT_FALSE(fs::exists(InPrograms("Suite/Sub")));
  EXPECT_TRUE(fs::exists(InPrograms("Suite/README")));
}

TEST_F(LinkDirectoryTest, SourcesOnThisComputerAreCopiedWithEitherSeparator) {
  // A source chosen with a file dialog of this computer: a host path, "/" its separator.
  lw::test::TempDir host;
  const fs::path folder = host.path() / "Host Links";
  lw::test::WriteBytes(folder / "One.lnk", {'1'});
  lw::test::WriteBytes(folder / "Sub" / "Two.lnk", {'2'});
  ASSERT_TRUE(CopyLinkDirectory(platform_, folder.string() + "/", kPrograms));
  EXPECT_EQ(lw::test::ReadBytes(InPrograms("Host Links/One.lnk")), std::vector<std::uint8_t>{'1'});
  EXPECT_EQ(lw::test::ReadBytes(InPrograms("Host Links/Sub/Two.lnk")),
            std::vector<std::uint8_t>{'2'});
  EXPECT_TRUE(DeleteLinkDirectory(platform_, folder.string(), kPrograms));
  EXPECT_FALSE(fs::exists(InPrograms("Host Links")));

  ASSERT_TRUE(CopyLinkFile(platform_, (folder / "One.lnk").string(), kPrograms));
  EXPECT_TRUE(fs::exists(InPrograms("One.lnk")));
  EXPECT_TRUE(DeleteLinkFile(platform_, (folder / "One.lnk").string(), kPrograms, false));
  EXPECT_FALSE(fs::exists(InPrograms("One.lnk")));
  // Windows reads "/" as a separator in its own paths too.
  ASSERT_TRUE(CopyLinkDirectory(platform_, "C:/Links/Suite", kPrograms));
  ExpectValidLink(InPrograms("Suite/App.lnk"));
}

TEST_F(LinkDirectoryTest, ASourceNamedLikeAParentIsRefused) {
  // "C:\Links\Suite\.." names the folder Links; its last component must not lead out of the
  // destination, or removal would empty the destination's parent.
  ASSERT_TRUE(CopyLinkDirectory(platform_, R"(C:\Links\Suite)", kPrograms));
  for (const char* source : {R"(C:\Links\Suite\..)", R"(C:\Links\Suite\.)", R"(C:\)", "C:", ""}) {
    EXPECT_FALSE(DeleteLinkDirectory(platform_, source, kPrograms)) << source;
    EXPECT_FALSE(CopyLinkDirectory(platform_, source, kPrograms)) << source;
  }
  EXPECT_TRUE(fs::exists(InPrograms("Suite/App.lnk")));
}

}  // namespace
}  // namespace lw::engine::test
