#include <gtest/gtest.h>

#include <set>
#include <string>

#include "definitions/DefinitionEditing.h"
#include "definitions/DefinitionRecord.h"

namespace lw::definitions {
namespace {

// Existing folders, for the Directory Copy source check.
FolderExists Folders(std::set<std::string> folders) {
  return [folders](std::string_view path) { return folders.count(std::string(path)) > 0; };
}

void AddNamed(tables::Table& table, DefinitionKind kind, const std::string& name) {
  DefinitionValues values = NewDefinitionValues(kind);
  values[std::string(kShortCutName)] = name;
  StoreDefinitionValues(table, EditorMode::Add, values);
}

TEST(DefinitionEditing, AddUpdateAndTheChecksThatKeepTheEditorOpen) {
  struct Case {
    const char* what;
    EditorMode mode;
    std::size_t current;  // the record being edited in update mode
    std::string name;
    std::string expected;
  };
  const std::string dup(kDuplicateNameMessage);
  const Case cases[] = {
      {"empty name", EditorMode::Add, 0, "", std::string(kEmptyNameMessage)},
      {"a name taken", EditorMode::Add, 0, "Notepad Link", dup},
      {"other letter case is another name", EditorMode::Add, 0, "notepad link", ""},
      {"a blank is part of the name", EditorMode::Add, 0, "Notepad Link ", ""},
      {"rename onto another definition", EditorMode::Update, 1, "Notepad Link", dup},
      {"keep its own name", EditorMode::Update, 0, "Notepad Link", ""},
      {"keep a name an older file duplicated", EditorMode::Update, 2, "Calc", ""},
      {"rename to a free name", EditorMode::Update, 1, "Paint", ""},
      {"a character the files cannot hold", EditorMode::Add, 0, "Link \u4e2d", "ShortCutName"},
  };
  for (const Case& c : cases) {
    tables::Table table(DefinitionFieldDefs(DefinitionKind::Normal));
    AddNamed(table, DefinitionKind::Normal, "Notepad Link");
    AddNamed(table, DefinitionKind::Normal, "Calc");
    AddNamed(table, DefinitionKind::Normal, "Calc");
    table.MoveTo(c.current);
    DefinitionValues values = DemoDefinitionValues();
    values[std::string(kShortCutName)] = c.name;
    const std::string message =
        CheckDefinitionValues(table, DefinitionKind::Normal, c.mode, values, Folders({}));
    EXPECT_EQ(message.substr(0, c.expected.size()), c.expected) << c.what;
    EXPECT_EQ(message.empty(), c.expected.empty()) << c.what << ": " << message;
    if (!message.empty()) continue;
    StoreDefinitionValues(table, c.mode, values);
    EXPECT_EQ(table.RecordCount(), c.mode == EditorMode::Add ? 4u : 3u) << c.what;
    EXPECT_EQ(table.FieldByName(kShortCutName).AsString(), c.name) << c.what;
    EXPECT_EQ(table.FieldByName(kTargetFileName).AsString(), R"(%windir%\notepad.exe)");
  }
}

TEST(DefinitionEditing, DirectoryCopyNeedsAnExistingSourceFolder) {
  tables::Table table(DefinitionFieldDefs(DefinitionKind::DirectoryCopy));
  DefinitionValues values = NewDefinitionValues(DefinitionKind::DirectoryCopy);
  values[std::string(kShortCutName)] = "Tools";
  const auto check = [&](const std::string& source) {
    values[std::string(kSourceDirectory)] = source;
    return CheckDefinitionValues(table, DefinitionKind::DirectoryCopy, EditorMode::Add, values,
                                 Folders({"/links/tools"}));
  };
  EXPECT_EQ(check(""), kEmptySourceDirectoryMessage);
  EXPECT_EQ(check("/links/missing"), kMissingSourceDirectoryMessage);
  EXPECT_EQ(check("/links/tools"), "");
}

TEST(DefinitionEditing, EditorShowsTheStoredRecordWithAKnownLocation) {
  tables::Table table(DefinitionFieldDefs(DefinitionKind::Normal));
  StoreDefinitionValues(table, EditorMode::Add, DemoDefinitionValues());
  for (const auto& [stored, shown] : {std::pair{"rsfCommonPrograms", "rsfCommonPrograms"},
                                      {"rsfTemp", "rsfDeskTop"},
                                      {"rsfcommonprograms", "rsfDeskTop"}}) {
    table.FieldByName(kShellSpecialFolder).SetAsString(stored);
    const DefinitionValues values = CurrentDefinitionValues(table, DefinitionKind::Normal);
    EXPECT_EQ(values.at(std::string(kShellSpecialFolder)), shown) << stored;
    EXPECT_EQ(values.at(std::string(kLinkName)), "Notepad");
  }
  EXPECT_EQ(ShowWindowEntryIndex("Maximized"), 2);
  EXPECT_EQ(ShowWindowEntryIndex("maximized"), -1);
  EXPECT_EQ(NewDefinitionValues(DefinitionKind::FileCopy).at(std::string(kShellSpecialFolder)),
            "rsfDeskTop");
}

TEST(DefinitionRecord, CopyKeepsTheRecordWhenTheTableChanges) {
  tables::Table table(DefinitionFieldDefs(DefinitionKind::Normal));
  AddNamed(table, DefinitionKind::Normal, "A");
  AddNamed(table, DefinitionKind::Normal, "B");
  const auto copy = DefinitionRecordCopy(table, 1);
  table.FieldByName(kShortCutName).SetAsString("changed");
  ASSERT_EQ(copy->RecordCount(), 1u);
  EXPECT_EQ(copy->RecNo(), 0);
  EXPECT_EQ(copy->TextAt(0, kShortCutName), "B");
}

}  // namespace
}  // namespace lw::definitions
