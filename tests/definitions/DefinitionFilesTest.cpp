#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "definitions/DefinitionStore.h"
#include "tests/support/TestSupport.h"

namespace lw::definitions {
namespace {

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines)
    text += line + "\r\n";
  return text;
}

const std::string kNormalFile = Lines({
    R"("@@FILE VERSION@@","251")",
    R"("@@TABLEDEF START@@")",
    R"("ShortCutName=String,200,""ShortCutName"","""",200,Data,""""")",
    R"("TargetFileName=String,200,""TargetFileName"","""",200,Data,""""")",
    R"("LinkName=String,200,""LinkName"","""",200,Data,""""")",
    R"("ShellSpecialFolder=String,100,""ShellSpecialFolder"","""",100,Data,""""")",
    R"("WorkingDir=String,200,""WorkingDir"","""",200,Data,""""")",
    R"("Description=String,200,""Description"","""",200,Data,""""")",
    R"("ShowCmd=String,100,""ShowCmd"","""",100,Data,""""")",
    R"("IconFileName=String,200,""IconFileName"","""",200,Data,""""")",
    R"("IconIndex=String,100,""IconIndex"","""",100,Data,""""")",
    R"("Arguments=String,200,""Arguments"","""",200,Data,""""")",
    R"("@@INDEXDEF START@@")",
    R"("@@INDEXDEF END@@")",
    R"("@@TABLEDEF END@@")",
    R"("ShortCutName","TargetFileName","LinkName","ShellSpecialFolder","WorkingDir","Description","ShowCmd","IconFileName","IconIndex","Arguments",)",
});

std::string CopyFile(std::string_view sourceField) {
  return Lines({
      R"("@@FILE VERSION@@","251")",
      R"("@@TABLEDEF START@@")",
      R"("ShortCutName=String,200,""ShortCutName"","""",200,Data,""""")",
      "\"" + std::string(sourceField) + "=String,200,\"\"" + std::string(sourceField) +
          "\"\",\"\"\"\",200,Data,\"\"\"\"\"",
      R"("ShellSpecialFolder=String,100,""ShellSpecialFolder"","""",100,Data,""""")",
      R"("@@INDEXDEF START@@")",
      R"("@@INDEXDEF END@@")",
      R"("@@TABLEDEF END@@")",
      "\"ShortCutName\",\"" + std::string(sourceField) + "\",\"ShellSpecialFolder\",",
  });
}

void Set(tables::Table& table, std::initializer_list<const char*> values) {
  table.Append();
  std::size_t field = 0;
  for (const char* value : values) {
    if (value) table.FieldAt(field).SetAsString(value);
    ++field;
  }
}

TEST(DefinitionFilesTest, EmptyTablesWriteTheDefinitionBlockAndHeaderOnly) {
  test::TempDir dir;
  DefinitionStore store(dir.path());
  ASSERT_TRUE(store.SaveShortcutDefinitions());

  const std::string normal = test::ReadText(DefinitionFile(dir.path(), DefinitionKind::Normal));
  EXPECT_EQ(normal, kNormalFile);
  EXPECT_EQ(std::count(normal.begin(), normal.end(), '\n'), 16);
  EXPECT_EQ(test::ReadText(DefinitionFile(dir.path(), DefinitionKind::FileCopy)),
            CopyFile("SourceLinkFileName"));
  EXPECT_EQ(test::ReadText(DefinitionFile(dir.path(), DefinitionKind::DirectoryCopy)),
            CopyFile("SourceDirectory"));
}

TEST(DefinitionFilesTest, RecordsAreQuotedEscapedAndWrittenInTheAnsiCodePage) {
  test::TempDir dir;
  DefinitionStore store(dir.path());
  Set(store.TableOf(DefinitionKind::Normal),
      {"Notepad Link", "%windir%\\notepad.exe", "Notepad", "rsfDeskTop", "%windir%",
       "Say \"hi\", then\r\nleave", "Normal", "", "0", nullptr});
  Set(store.TableOf(DefinitionKind::FileCopy),
      {"Caf\u00e9 \u20ac", "\\\\srv\\\u65e5\u672c.lnk", "rsfCommonDesktopDirectory"});
  ASSERT_TRUE(store.SaveShortcutDefinitions());

  EXPECT_EQ(
      test::ReadText(DefinitionFile(dir.path(), DefinitionKind::Normal)),
      kNormalFile + Lines({R"("Notepad Link","%%windir%%\notepad.exe","Notepad","rsfDeskTop",)"
                           R"("%%windir%%","Say ""hi"", then%c%nleave","Normal","","0",,)"}));
  EXPECT_EQ(test::ReadText(DefinitionFile(dir.path(), DefinitionKind::FileCopy)),
            CopyFile("SourceLinkFileName") +
                Lines({"\"Caf\xE9 \x80\",\"\\\\srv\\??.lnk\",\"rsfCommonDesktopDirectory\","}));
}

}  // namespace
}  // namespace lw::definitions
