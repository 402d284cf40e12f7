#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "definitions/CsvTable.h"
#include "definitions/DefinitionFields.h"

namespace lw::definitions {
namespace {

using namespace std::string_literals;
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines)
    text += line + "\r\n";
  return text;
}

const std::string kDefinitionBlock = Lines({
    R"("@@FILE VERSION@@","251")",
    R"("@@TABLEDEF START@@")",
    R"("ShortCutName=String,200,""ShortCutName"","""",200,Data,""""")",
    R"("SourceLinkFileName=String,200,""SourceLinkFileName"","""",200,Data,""""")",
    R"("ShellSpecialFolder=String,100,""ShellSpecialFolder"","""",100,Data,""""")",
    R"("@@INDEXDEF START@@")",
    R"("@@INDEXDEF END@@")",
    R"("@@TABLEDEF END@@")",
});
const std::string kHeader = R"("ShortCutName","SourceLinkFileName","ShellSpecialFolder",)";

// The File Copy table, holding one record from before the load.
struct FileCopyTable {
  tables::Table table{DefinitionFieldDefs(DefinitionKind::FileCopy)};
  FileCopyTable() {
    table.Append();
    table.FieldAt(0).SetAsString("old");
  }
  Rows Contents() const {
    Rows rows;
    for (std::size_t r = 0; r < table.RecordCount(); ++r) {
      auto& row = rows.emplace_back();
      for (std::size_t f = 0; f < table.FieldCount(); ++f) {
        const auto* text = std::get_if<std::string>(&table.ValueAt(r, f));
        row.push_back(text ? Cell(*text) : std::nullopt);
      }
    }
    return rows;
  }
};

struct ReadCase {
  const char* name;
  std::string text;
  Rows expected;
};

TEST(CsvTableReaderTest, AcceptsWhatTheFormatAllows) {
  const std::string longName(250, 'a');
  const ReadCase cases[] = {
      {"as written",
       kDefinitionBlock + Lines({kHeader, R"("N","C:\a.lnk","rsfDeskTop",)"}),
       {{"N", "C:\\a.lnk", "rsfDeskTop"}}},
      {"any line ends, empty lines skipped",
       "\"ShortCutName\",\"SourceLinkFileName\",\"ShellSpecialFolder\",\n\n"
       "\"A\",\"B\",\"C\",\r\r\"D\",\"E\",\"F\",\0\0\"G\",\"H\",\"I\","s,
       {{"A", "B", "C"}, {"D", "E", "F"}, {"G", "H", "I"}}},
      {"no definition block", Lines({kHeader, R"("N","S","L",)"}), {{"N", "S", "L"}}},
      {"header in another order and case",
       Lines({R"("shellspecialfolder","SHORTCUTNAME","SourceLinkFileName",)", R"("L","N","S",)"}),
       {{"N", "S", "L"}}},
      {"unknown column skipped, field without column null",
       Lines({R"("Extra","ShortCutName",)", R"("X","N",)"}),
       {{"N", {}, {}}}},
      {"fewer items than columns", kDefinitionBlock + Lines({kHeader, R"("N",)"}), {{"N", {}, {}}}},
      {"items beyond the columns ignored",
       Lines({kHeader, R"("N","S","L","x","y",)"}),
       {{"N", "S", "L"}}},
      {"null, empty and unquoted items", Lines({kHeader, R"(,"",plain)"}), {{{}, "", "plain"}}},
      {"quotes and escapes",
       Lines({kHeader, R"("100%% ""sure""%c%n%0!","%x%",)"}),
       {{"100% \"sure\"\r\n\0!"s, "%x%", {}}}},
      {"unterminated quote runs to the line end",
       Lines({kHeader, R"("N","S,L)"}),
       {{"N", "S,L", {}}}},
      {"value longer than its field is cut",
       Lines({kHeader, "\"" + longName + "\","}),
       {{std::string(200, 'a'), {}, {}}}},
      {"definition lines with flags, shorter forms and other case",
       Lines({
           R"("@@TABLEDEF START@@")",
           R"("ShortCutName=String,200,""Name"","""",200,REQ,RO,Data,""""")",
           R"("SourceLinkFileName=string,50,""S"","""",50,INV,Data")",
           R"(ShellSpecialFolder=Memo,0)",
           R"("@@TABLEDEF END@@")",
           kHeader,
           R"("N","S","L",)",
       }),
       {{"N", "S", "L"}}},
      {"empty file", "", {}},
      {"definition block without header", kDefinitionBlock, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileCopyTable t;
    LoadCsvTable(t.table, c.text);
    EXPECT_EQ(t.Contents(), c.expected);
    EXPECT_EQ(t.table.RecNo(), c.expected.empty() ? -1 : 0);
  }
}

TEST(CsvTableReaderTest, UnknownFieldTypeRefusesTheFileAndKeepsTheTable) {
  struct BadCase {
    std::string line;
    std::string message;
  };
  const BadCase cases[] = {
      {R"("ShortCutName=Strng,200,""ShortCutName"","""",200,Data,""""")",
       R"(Unknown field type (Strng) in CSV file. ("ShortCutName=Strng,200,""ShortCutName"","""",200,Data,"""""))"},
      {R"("ShortCutName")", R"(Unknown field type () in CSV file. ("ShortCutName"))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    FileCopyTable t;
    const std::string text =
        Lines({R"("@@TABLEDEF START@@")", c.line, R"("@@TABLEDEF END@@")", kHeader, R"("N",)"});
    try {
      LoadCsvTable(t.table, text);
      ADD_FAILURE() << "loaded";
    } catch (const CsvFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(t.Contents(), (Rows{{"old", {}, {}}}));
    EXPECT_EQ(t.table.RecNo(), 0);
  }
}

}  // namespace
}  // namespace lw::definitions
