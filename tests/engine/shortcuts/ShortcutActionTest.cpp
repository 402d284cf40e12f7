#include "engine/shortcuts/ShortcutAction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adminlib/FileOps.h"
#include "engine/shortcuts/ShellLinkVkt.h"
#include "tests/engine/shortcuts/ShortcutsFixture.h"

namespace lw::engine::test {
namespace {

namespace fs = std::filesystem;
namespace sl = platform::shelllink::test;
using definitions::DefinitionKind;
using Lines = std::vector<std::string>;

class ShortcutActionTest : public ShortcutsFixture {
 protected:
  Lines Run(std::string_view action, int kind, const tables::Table* definition,
            std::string_view destination = kDesktop) {
    RecordingReports reports;
    ShortcutActionInputs inputs;
    inputs.action = action;
    inputs.kind = kind;
    inputs.definition = definition;
    inputs.shortcutName = "Editor";
    inputs.destination = destination;
    inputs.machine = "XP01";
    inputs.domain = "CORP";
    RunShortcutAction(platform_, inputs, reports, failReason);
    return reports.lines;
  }

  std::string failReason = "No Error";
};

Lines Succeeded(const std::string& status, const std::string& pane, const std::string& live) {
  return {"row|XP01|" + status + "|Editor", "pane|" + pane + "XP01",
          "live|CORP|XP01|0|" + live + "Editor"};
}

Lines Removed(const std::string& status, const std::string& pane, const std::string& live) {
  Lines lines = Succeeded(status, pane, live);
  lines.push_back("pane|Remove ShortCut Successfully \\\\XP01");
  lines.push_back("live|CORP|XP01|0|Remove ShortCut Successfully");
  return lines;
}

/// `why`: what follows the name ("" or " - " and the system's reason).
Lines Failed(const std::string& status, const std::string& pane, const std::string& live,
             const std::string& reason, const std::string& action, const std::string& why = "") {
  return {"row|XP01|" + status + "|Editor" + why, "pane|" + pane + "XP01",
          "live|CORP|XP01|1|" + live + "Editor" + why,
          "failed|Microsoft Windows Network|CORP|XP01|" + reason + "Editor" + why + "|" + action};
}

TEST_F(ShortcutActionTest, NotepadOnTheCommonDesktopKeepsItsVariablesAndIgnoresTheIconIndex) {
  const auto definition = DefinitionTable(
      DefinitionKind::Normal, {{definitions::kShortCutName, "Editor"},
                               {definitions::kTargetFileName, R"(%windir%\notepad.exe)"},
                               {definitions::kLinkName, "Notepad"},
                               {definitions::kShellSpecialFolder, "rsfCommonDesktopDirectory"},
                               {definitions::kWorkingDir, ""},
                               {definitions::kDescription, "Text editor"},
                               {definitions::kShowCmd, "maximized"},
                               {definitions::kIconFileName, "shell32.dll"},
                               {definitions::kIconIndex, "5"},
                               {definitions::kArguments, ""}});
  EXPECT_EQ(Run(kCreateShortcutAction, 0, definition.get()),
            Succeeded("Creating Shortcut", "Create ShortCut Successfully \\\\",
                      "Creating Shortcut Successfully - "));
  EXPECT_EQ(failReason, "No Error");

  const auto file = OnDesktop("Notepad.lnk");
  const auto info = ExpectValidLink(file);
  EXPECT_EQ(info.values.at("Environment variables location"), R"(%windir%\notepad.exe)");
  EXPECT_EQ(info.values.at("Working directory"), R"(%windir%\)");
  EXPECT_EQ(info.values.at("Icon location"), "shell32.dll");
  EXPECT_EQ(info.values.at("Description"), "Text editor");
  const auto bytes = lw::test::ReadBytes(file);
  EXPECT_EQ(sl::U32At(bytes, sl::kIconIndexAt), 0u);
  EXPECT_EQ(sl::U32At(bytes, sl::kShowCommandAt), 1u);  // "maximized" is not "Maximized"
  EXPECT_EQ(sl::U32At(bytes, sl::kHotKeyAt) & 0xFFFF, 0u);
}

// Every kind's texts: create, remove, then remove again (which fails), and a create that fails.
TEST_F(ShortcutActionTest, EveryKindReportsItsOwnTexts) {
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\WINDOWS\notepad.exe)", "App", R"(C:\Links)", "", "",
                              kShowNormal, 0, "", 0, ""));
  ASSERT_TRUE(CreateShellLink(platform_, R"(C:\WINDOWS\notepad.exe)", R"(Suite\Sub\Tool)",
                              R"(C:\Links)", "", "", kShowNormal, 0, "", 0, ""));
  ASSERT_TRUE(adminlib::ForceDirectories(platform_, kDesktop));

  const struct {
    DefinitionKind kind;
    std::string_view field;
    std::string good;
    std::string bad;     // a value whose create fails
    std::string badWhy;  // what its failure texts tell after the name
    std::string written;
    std::string create[7];
    std::string remove[7];
  } cases[] = {
      {DefinitionKind::Normal,
       definitions::kLinkName,
       R"(Tools\Notepad)",
       R"(..\Notepad)",
       "",
       "Tools/Notepad.lnk",
       {"Creating Shortcut", "Create ShortCut Successfully \\\\",
        "Creating Shortcut Successfully - ", "Failed to Create Shortcut",
        "Failed to Create Shortcut \\\\", "Failed to Create Shortcut - ",
        "Failed to Create ShortCut - "},
       {"Removing Shortcut", "Removing Shortcut Successfully \\\\",
        "Removing Shortcut Successfully - ", "Failed to Remove Shortcut",
        "Failed to Remove Shortcut \\\\", "Failed to Remove Shortcut - ",
        "Failed to Remove Shortcut - "}},
      {DefinitionKind::FileCopy,
       definitions::kSourceLinkFileName,
       R"(C:\Links\App.lnk)",
       R"(C:\Links\Missing.lnk)",
       " - The system cannot find the file specified.",
       "App.lnk",
       {"Creating File Shortcut", "Creating File Shortcut Successfully \\\\",
        "Creating File Shortcut Successfully - ", "Failed to Create File Shortcut",
        "Failed to Create File Shortcut \\\\", "Failed to Create File Shortcut - ",
        "Failed to Create File Shortcut - "},
       {"Removing File Shortcut", "Removing File Shortcut Successfully \\\\",
        "Removing File Shortcut Successfully - ", "Failed to Remove File Shortcut",
        "Failed to Remove File Shortcut \\\\", "Failed to Remove File Shortcut - ",
        "Failed to Remove File Shortcut - "}},
      {DefinitionKind::DirectoryCopy,
       definitions::kSourceDirectory,
       R"(C:\Links\Suite\)",
       R"(C:\Links\Missing)",
       " - The system cannot find the path specified.",
       "Suite/Sub/Tool.lnk",
       {"Creating Directory Shortcut", "Creating Directory Shortcut Successfully \\\\",
        "Creating Directory Shortcut Successfully - ", "Failed to Create Directory Shortcut",
        "Failed to Create Directory Shortcut \\\\", "Failed to Create Directory Shortcut - ",
        "Failed to Create Directory Shortcut - "},
       {"Removing Directory Shortcut", "Removing Directory Shortcut Successfully \\\\",
        "Removing Directory Shortcut Successfully - ", "Failed to Remove Directory Shortcut",
        "Failed to Remove Directory Shortcut \\\\", "Failed to Remove Directory Shortcut - ",
        "Failed to Remove Directory Shortcut - "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.good);
    const int kind = static_cast<int>(c.kind);
    const auto good = DefinitionTable(c.kind, {{c.field, c.good}});
    failReason = "No Error";
    EXPECT_EQ(Run(kCreateShortcutAction, kind, good.get()),
              Succeeded(c.create[0], c.create[1], c.create[2]));
    ExpectValidLink(OnDesktop(c.written));
    EXPECT_EQ(Run(kRemoveShortcutAction, kind, good.get()),
              Removed(c.remove[0], c.remove[1], c.remove[2]));
    EXPECT_FALSE(fs::exists(OnDesktop(c.written)));
    EXPECT_EQ(failReason, "No Error");

    EXPECT_EQ(Run(kRemoveShortcutAction, kind, good.get()),
              Failed(c.remove[3], c.remove[4], c.remove[5], c.remove[6], "REMOVESHORTCUT"));
    EXPECT_EQ(failReason, c.remove[6] + "Editor");

    const auto bad = DefinitionTable(c.kind, {{c.field, c.bad}});
    EXPECT_EQ(Run(kCreateShortcutAction, kind, bad.get()),
              Failed(c.create[3], c.create[4], c.create[5], c.create[6], "CREATESHORTCUT",
                     c.badWhy));
    EXPECT_EQ(failReason, c.create[6] + "Editor" + c.badWhy);
  }
  // The refused link name wrote nothing beside the desktop.
  EXPECT_FALSE(fs::exists(OnDesktop("../Notepad.lnk")));
}

TEST_F(ShortcutActionTest, MyToolIsWrittenWithItsPeriodButRemovalLooksForMyLnk) {
  const auto definition = DefinitionTable(
      DefinitionKind::Normal,
      {{definitions::kTargetFileName, R"(C:\a.exe)"}, {definitions::kLinkName, "My.Tool"}});
  Run(kCreateShortcutAction, 0, definition.get());
  ExpectValidLink(OnDesktop("My.Tool.lnk"));
  EXPECT_EQ(
      Run(kRemoveShortcutAction, 0, definition.get()),
      Failed("Failed to Remove Shortcut", "Failed to Remove Shortcut \\\\",
             "Failed to Remove Shortcut - ", "Failed to Remove Shortcut - ", "REMOVESHORTCUT"));
  EXPECT_TRUE(fs::exists(OnDesktop("My.Tool.lnk")));
}

TEST_F(ShortcutActionTest, RefusedLinkNamesFailWithTheNormalTextsAndTouchNothingOutside) {
  const auto outside = lab_->folder() / "XP01" / "C" / "Documents and Settings" / "Victim.lnk";
  lw::test::WriteBytes(outside, {1});
  for (const char* name : {R"(..\..\Victim)", R"(C:\Victim)", R"(\\Victim)", R"(\..\Victim)",
                           R"(\\XP01\C$\Documents and Settings\Victim)"}) {
    SCOPED_TRACE(name);
    const auto definition = DefinitionTable(
        DefinitionKind::Normal,
        {{definitions::kTargetFileName, R"(C:\a.exe)"}, {definitions::kLinkName, name}});
    EXPECT_EQ(
        Run(kCreateShortcutAction, 0, definition.get()),
        Failed("Failed to Create Shortcut", "Failed to Create Shortcut \\\\",
               "Failed to Create Shortcut - ", "Failed to Create ShortCut - ", "CREATESHORTCUT"));
    EXPECT_EQ(
        Run(kRemoveShortcutAction, 0, definition.get()),
        Failed("Failed to Remove Shortcut", "Failed to Remove Shortcut \\\\",
               "Failed to Remove Shortcut - ", "Failed to Remove Shortcut - ", "REMOVESHORTCUT"));
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(OnDesktop("")));
}

TEST_F(ShortcutActionTest, AnEmptyDestinationOrABrokenDefinitionFailsLikeAFalseAnswer) {
  const auto normal = DefinitionTable(
      DefinitionKind::Normal,
      {{definitions::kTargetFileName, R"(C:\a.exe)"}, {definitions::kLinkName, "Notepad"}});
  const auto fileCopy = DefinitionTable(DefinitionKind::FileCopy, {});
  tables::Table empty(definitions::DefinitionFieldDefs(DefinitionKind::Normal));
  const Lines failed =
      Failed("Failed to Create Shortcut", "Failed to Create Shortcut \\\\",
             "Failed to Create Shortcut - ", "Failed to Create ShortCut - ", "CREATESHORTCUT");
  EXPECT_EQ(Run(kCreateShortcutAction, 0, normal.get(), ""), failed);
  EXPECT_EQ(Run(kCreateShortcutAction, 0, fileCopy.get()), failed);  // no LinkName field
  EXPECT_EQ(Run(kCreateShortcutAction, 0, &empty), failed);          // no record
  EXPECT_EQ(Run(kCreateShortcutAction, 0, nullptr), failed);
  EXPECT_FALSE(fs::exists(OnDesktop("")));
}

TEST_F(ShortcutActionTest, AnotherKindOrActionDoesAndReportsNothing) {
  const auto normal = DefinitionTable(
      DefinitionKind::Normal,
      {{definitions::kTargetFileName, R"(C:\a.exe)"}, {definitions::kLinkName, "Notepad"}});
  for (int kind : {-1, 3})
    EXPECT_TRUE(Run(kCreateShortcutAction, kind, normal.get()).empty()) << kind;
  EXPECT_TRUE(Run("FETCHVARIABLES", 0, normal.get()).empty());
  EXPECT_TRUE(Run("createshortcut", 0, normal.get()).empty());
  EXPECT_EQ(failReason, "No Error");
  EXPECT_FALSE(fs::exists(OnDesktop("")));
}

/// The reports with the change report told first, as "change|<effect>|<path>".
class ChangeRecordingReports : public RecordingReports {
 public:
  void ReportLinkChange(std::string_view domain, std::string_view machine,
                        const LinkChange& change) override {
    EXPECT_EQ(domain, "CORP");
    EXPECT_EQ(machine, "XP01");
    lines.push_back("change|" + std::to_string(static_cast<int>(change.effect)) + "|" +
                    change.path);
  }
};

// A dry run tells only the change; a real run tells it before its texts, which stay as the
// window shows them, also for a remove that finds no link.
TEST_F(ShortcutActionTest, TheChangeComesFirstAndADryRunTellsNothingElse) {
  const auto definition = DefinitionTable(
      DefinitionKind::Normal, {{definitions::kTargetFileName, R"(%windir%\notepad.exe)"},
                               {definitions::kLinkName, "Notepad"}});
  const std::string path = std::string(kDesktop) + "\\Notepad.lnk";
  const auto change = [&path](LinkEffect effect) {
    return "change|" + std::to_string(static_cast<int>(effect)) + "|" + path;
  };
  const auto with = [](std::string first, Lines rest) {
    rest.insert(rest.begin(), std::move(first));
    return rest;
  };
  const Lines created = Succeeded("Creating Shortcut", "Create ShortCut Successfully \\\\",
                                  "Creating Shortcut Successfully - ");
  const Lines removed = Removed("Removing Shortcut", "Removing Shortcut Successfully \\\\",
                                "Removing Shortcut Successfully - ");
  const Lines removeFailed =
      Failed("Failed to Remove Shortcut", "Failed to Remove Shortcut \\\\",
             "Failed to Remove Shortcut - ", "Failed to Remove Shortcut - ", "REMOVESHORTCUT");
  const struct {
    std::string_view action;
    bool dryRun;
    Lines expected;
    bool existsAfter;
  } cases[] = {
      {kRemoveShortcutAction, true, {change(LinkEffect::Absent)}, false},
      {kRemoveShortcutAction, false, with(change(LinkEffect::Absent), removeFailed), false},
      {kCreateShortcutAction, true, {change(LinkEffect::Written)}, false},
      {kCreateShortcutAction, false, with(change(LinkEffect::Written), created), true},
      {kCreateShortcutAction, false, with(change(LinkEffect::Unchanged), created), true},
      {kCreateShortcutAction, true, {change(LinkEffect::Unchanged)}, true},
      {kRemoveShortcutAction, true, {change(LinkEffect::Deleted)}, true},
      {kRemoveShortcutAction, false, with(change(LinkEffect::Deleted), removed), false},
  };
  for (const auto& c : cases) {
    ChangeRecordingReports reports;
    ShortcutActionInputs inputs;
    inputs.action = c.action;
    inputs.definition = definition.get();
    inputs.shortcutName = "Editor";
    inputs.destination = kDesktop;
    inputs.machine = "XP01";
    inputs.domain = "CORP";
    inputs.dryRun = c.dryRun;
    std::string reason = "No Error";
    RunShortcutAction(platform_, inputs, reports, reason);
    EXPECT_EQ(reports.lines, c.expected) << c.action << " dry " << c.dryRun;
    EXPECT_EQ(fs::exists(OnDesktop("Notepad.lnk")), c.existsAfter) << c.action;
    EXPECT_EQ(reason, c.expected.back().starts_with("failed|")
                          ? "Failed to Remove Shortcut - Editor"
                          : "No Error")
        << c.action;
  }
}

}  // namespace
}  // namespace lw::engine::test
