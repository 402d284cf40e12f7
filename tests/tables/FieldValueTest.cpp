#include "tables/FieldValue.h"

#include <gtest/gtest.h>

#include "tables/Table.h"

namespace lw::tables {
namespace {

TEST(TableFieldValue, StringFieldsCutTextToTheirSizeInCharacters) {
  struct Case {
    std::uint32_t size;
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {5, "abc", "abc"},
      {5, "abcde", "abcde"},
      {5, "abcdefgh", "abcde"},
      {3, "\xC3\xA9t\xC3\xA9s", "\xC3\xA9t\xC3\xA9"},  // "étés" -> "été"
      {2, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 3 CJK -> 2
      {1, "\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80"},  // emoji counts as one
  };
  for (const auto& c : cases) {
    Table table({{"Name", FieldType::String, c.size}, {"Notes", FieldType::Memo}});
    table.Append();
    table.FieldByName("Name").SetAsString(c.text);
    table.FieldByName("Notes").SetAsString(c.text);
    EXPECT_EQ(table.FieldByName("Name").AsString(), c.stored) << c.text;
    EXPECT_EQ(table.FieldByName("Notes").AsString(), c.text);
  }
}

TEST(TableFieldValue, SettersConvertOrRefuse) {
  Table table({{"Port", FieldType::Integer},
               {"Size", FieldType::LargeInt},
               {"On", FieldType::Boolean},
               {"Ratio", FieldType::Float},
               {"When", FieldType::DateTime},
               {"Day", FieldType::Date},
               {"Text", FieldType::String, 10}});
  table.Append();
  auto port = table.FieldByName("port");  // names ignore case
  port.SetAsString("445");
  EXPECT_EQ(port.AsInteger(), 445);
  EXPECT_EQ(port.AsString(), "445");
  port.SetAsString("");
  EXPECT_TRUE(port.IsNull());
  EXPECT_EQ(port.AsInteger(), 0);
  EXPECT_THROW(port.SetAsString("44x"), TableError);
  EXPECT_THROW(port.SetAsLargeInt(1LL << 31), TableError);
  EXPECT_THROW(port.SetAsBoolean(true), TableError);

  table.FieldByName("Size").SetAsLargeInt(1LL << 40);
  EXPECT_EQ(table.FieldByName("Size").AsString(), "1099511627776");
  EXPECT_THROW(table.FieldByName("Size").AsInteger(), TableError);

  auto on = table.FieldByName("On");
  on.SetAsString("true");
  EXPECT_TRUE(on.AsBoolean());
  EXPECT_EQ(on.AsString(), "True");
  EXPECT_THROW(on.SetAsString("yes"), TableError);

  table.FieldByName("Ratio").SetAsString("0.25");
  EXPECT_DOUBLE_EQ(table.FieldByName("Ratio").AsFloat(), 0.25);

  auto when = table.FieldByName("When");
  when.SetAsString("2020-05-17 13:45:00");
  EXPECT_DOUBLE_EQ(when.AsDateTime(), EncodeDateTime({2020, 5, 17, 13, 45}));
  EXPECT_THROW(when.SetAsString("yesterday"), TableError);
  EXPECT_THROW(when.SetAsDateTime(1e12), TableError);

  auto day = table.FieldByName("Day");
  day.SetAsDateTime(EncodeDateTime({2020, 5, 17, 13, 45}));
  EXPECT_EQ(day.AsString(), "2020-05-17");
  EXPECT_DOUBLE_EQ(day.AsDateTime(), EncodeDateTime({2020, 5, 17}));

  auto text = table.FieldByName("Text");
  text.SetAsInteger(-12);
  EXPECT_EQ(text.AsInteger(), -12);
  EXPECT_THROW(text.SetAsDateTime(1.0), TableError);
  text.Clear();
  EXPECT_TRUE(text.IsNull());
  EXPECT_EQ(text.AsString(), "");
}

TEST(TableFieldValue, StructureIsCheckedWhenDefined) {
  Table table;
  table.AddField("ID", FieldType::AutoInc);
  EXPECT_THROW(table.AddField("id", FieldType::Integer), TableError);  // duplicate
  EXPECT_THROW(table.AddField("Other", FieldType::AutoInc), TableError);
  EXPECT_THROW(table.AddField("Name", FieldType::String, 0), TableError);
  table.Append();
  EXPECT_THROW(table.AddField("Late", FieldType::Integer), TableError);
  EXPECT_THROW(table.FieldByName("Missing"), TableError);
  EXPECT_THROW(table.FieldByName("ID").SetAsInteger(7), TableError);  // numbered by the table
}

}  // namespace
}  // namespace lw::tables
