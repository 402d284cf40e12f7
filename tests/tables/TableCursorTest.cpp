#include <gtest/gtest.h>

#include <chrono>

#include "tables/Table.h"

namespace lw::tables {
namespace {

Table MachineTable() {
  return Table({{"ID", FieldType::AutoInc},
                {"Name", FieldType::String, 15},
                {"Domain", FieldType::String, 15},
                {"Port", FieldType::Integer}});
}

void AddMachine(Table& table, std::string_view name, std::string_view domain = "LAB") {
  table.Append();
  table.FieldByName("Name").SetAsString(name);
  table.FieldByName("Domain").SetAsString(domain);
}

std::vector<std::string> Names(Table& table) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < table.RecordCount(); ++i) {
    names.push_back(ValueAsString(table.FieldDefs()[1], table.ValueAt(i, 1)));
  }
  return names;
}

using Names_ = std::vector<std::string>;

TEST(TableCursor, AutoIncrementCountsOnAndNeverReusesNumbers) {
  Table table = MachineTable();
  auto id = table.FieldByName("ID");
  for (const char* name : {"A", "B", "C"})
    AddMachine(table, name);
  EXPECT_EQ(id.AsInteger(), 3);
  table.Last();
  table.Delete();
  AddMachine(table, "D");
  EXPECT_EQ(id.AsInteger(), 4);
  table.MoveTo(0);
  table.Insert();
  EXPECT_EQ(id.AsInteger(), 5);
  EXPECT_EQ(table.RecNo(), 0);
  table.EmptyTable();
  EXPECT_EQ(table.NextAutoIncValue(), 6);
  AddMachine(table, "E");
  EXPECT_EQ(id.AsInteger(), 6);
}

TEST(TableCursor, MovesAndReportsTheEnds) {
  Table table = MachineTable();
  EXPECT_TRUE(table.Bof() && table.Eof());
  EXPECT_EQ(table.RecNo(), -1);
  EXPECT_THROW(table.FieldByName("Name").AsString(), TableError);
  EXPECT_THROW(table.Delete(), TableError);
  EXPECT_THROW(table.MoveTo(0), TableError);

  for (const char* name : {"A", "B", "C"})
    AddMachine(table, name);
  auto name = table.FieldByName("Name");
  std::string forward;
  for (table.First(); !table.Eof(); table.Next())
    forward += name.AsString();
  EXPECT_EQ(forward, "ABC");
  EXPECT_EQ(table.RecNo(), 2);  // Next on the last record stays there
  std::string backward;
  for (table.Last(); !table.Bof(); table.Prior())
    backward += name.AsString();
  EXPECT_EQ(backward, "CBA");
  EXPECT_EQ(table.RecNo(), 0);

  table.MoveTo(1);
  EXPECT_EQ(name.AsString(), "B");
  EXPECT_FALSE(table.Bof() || table.Eof());
  EXPECT_THROW(table.MoveTo(3), TableError);
  EXPECT_EQ(table.RecNo(), 1);
}

TEST(TableCursor, DeleteMovesToTheNextOrTheNewLast) {
  Table table = MachineTable();
  for (const char* n : {"A", "B", "C", "D"})
    AddMachine(table, n);
  auto name = table.FieldByName("Name");
  table.MoveTo(1);
  table.Delete();  // B: C becomes current
  EXPECT_EQ(name.AsString(), "C");
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_FALSE(table.Eof());
  table.Last();
  table.Delete();  // D: the new last (C) becomes current, at the end
  EXPECT_EQ(name.AsString(), "C");
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(Names(table), (Names_{"A", "C"}));
  table.First();
  table.Delete();
  table.Delete();
  EXPECT_EQ(table.RecordCount(), 0u);
  EXPECT_TRUE(table.Bof() && table.Eof());
  EXPECT_EQ(table.RecNo(), -1);
}

TEST(TableCursor, DeletingInALoopVisitsEveryRecordOnce) {
  Table table = MachineTable();
  for (int i = 0; i < 10; ++i)
    AddMachine(table, std::to_string(i));
  auto name = table.FieldByName("Name");
  std::string seen;
  table.First();
  while (!table.Eof()) {
    seen += name.AsString();
    if (name.AsInteger() % 3 != 0) {
      table.Delete();
    } else {
      table.Next();
    }
  }
  EXPECT_EQ(seen, "0123456789");
  EXPECT_EQ(Names(table), (Names_{"0", "3", "6", "9"}));
}

TEST(TableCursor, LocateHonoursItsOptions) {
  Table table = MachineTable();
  AddMachine(table, "Alpha", "WORK");
  AddMachine(table, "alphabet", "LAB");
  AddMachine(table, "Beta", "lab");
  table.FieldByName("Port").SetAsInteger(445);
  AddMachine(table, "", "LAB");
  table.FieldByName("Name").Clear();

  struct Case {
    const char* fields;
    std::vector<Value> keys;
    LocateOptions options;
    std::ptrdiff_t found;  // -1: not found
  };
  const Case cases[] = {
      {"Name", {"alpha"}, {}, -1},
      {"Name", {"alpha"}, {.caseInsensitive = true}, 0},
      {"Name", {"alpha"}, {.partialKey = true}, 1},
      {"Name", {"ALPHAB"}, {.caseInsensitive = true, .partialKey = true}, 1},
      {"Name", {"Alph"}, {}, -1},
      {"Name; Domain", {"ALPHA", "lab"}, {.caseInsensitive = true, .partialKey = true}, 1},
      {"Domain;Name", {"lab", "b"}, {.caseInsensitive = true, .partialKey = true}, 2},
      {"Port", {445}, {}, 2},
      {"Port", {"445"}, {}, 2},  // keys convert to the field's type
      {"Port", {std::monostate{}}, {}, 0},
      {"Name", {""}, {}, 3},  // "" finds a null text
      {"Name", {"Alpha and more than fifteen"}, {}, -1},
  };
  for (const auto& c : cases) {
    table.MoveTo(3);
    EXPECT_EQ(table.Locate(c.fields, c.keys, c.options), c.found >= 0) << c.fields;
    EXPECT_EQ(table.RecNo(), c.found >= 0 ? c.found : 3) << c.fields;
  }
  EXPECT_THROW(table.Locate("Name;Domain", {"x"}), TableError);
  EXPECT_THROW(table.Locate("Nope", {"x"}), TableError);
  EXPECT_THROW(table.Locate("Port", {"many"}), TableError);
}

TEST(TableCursor, BookmarksSurviveInsertsAndDeletes) {
  Table table = MachineTable();
  for (const char* n : {"A", "B", "C", "D", "E"})
    AddMachine(table, n);
  table.MoveTo(3);
  const Bookmark d = table.GetBookmark();
  table.MoveTo(1);
  const Bookmark b = table.GetBookmark();

  table.First();
  table.Insert();
  table.FieldByName("Name").SetAsString("Z");
  table.MoveTo(3);  // C
  table.Delete();
  table.MoveTo(1);  // A
  table.Delete();

  EXPECT_TRUE(table.BookmarkValid(d));
  EXPECT_EQ(table.IndexOf(d), 2u);
  table.GotoBookmark(d);
  EXPECT_EQ(table.FieldByName("Name").AsString(), "D");
  EXPECT_EQ(table.RecNo(), 2);

  table.GotoBookmark(b);
  table.Delete();
  EXPECT_FALSE(table.BookmarkValid(b));
  EXPECT_FALSE(table.IndexOf(b).has_value());
  EXPECT_THROW(table.GotoBookmark(b), TableError);
  EXPECT_FALSE(table.BookmarkValid(Bookmark()));

  table.EmptyTable();
  EXPECT_FALSE(table.BookmarkValid(d));
  AddMachine(table, "New");
  EXPECT_FALSE(table.BookmarkValid(d));  // numbers are never handed out again
}

struct Recorder : TableObserver {
  std::vector<std::string> events;
  void BeforeInsert(const Table&, std::size_t row) override { Add("+?", row); }
  void AfterInsert(const Table&, std::size_t row) override { Add("+", row); }
  void BeforeDelete(const Table&, std::size_t row) override { Add("-?", row); }
  void AfterDelete(const Table&, std::size_t row) override { Add("-", row); }
  void AfterEdit(const Table&, std::size_t row, std::size_t field) override {
    Add("e" + std::to_string(field) + ":", row);
  }
  void AfterReset(const Table&) override { events.push_back("reset"); }
  void Add(const std::string& what, std::size_t row) {
    events.push_back(what + std::to_string(row));
  }
};

TEST(TableCursor, ObserversHearChangesUnlessControlsAreDisabled) {
  Table table = MachineTable();
  Recorder recorder;
  table.AddObserver(&recorder);
  AddMachine(table, "A");
  table.Insert();
  table.Delete();
  EXPECT_EQ(recorder.events, (Names_{"+?0", "+0", "e1:0", "e2:0", "+?0", "+0", "-?0", "-0"}));

  recorder.events.clear();
  table.DisableControls();
  table.DisableControls();
  AddMachine(table, "B");
  table.EnableControls();
  EXPECT_TRUE(recorder.events.empty());
  table.EnableControls();
  EXPECT_EQ(recorder.events, (Names_{"reset"}));
  table.DisableControls();
  table.EnableControls();  // nothing changed: nothing to say
  EXPECT_EQ(recorder.events.size(), 1u);

  // An observer that throws from BeforeInsert cancels the insertion.
  struct Veto : TableObserver {
    void BeforeInsert(const Table&, std::size_t) override { throw TableError("no"); }
  } veto;
  table.AddObserver(&veto);
  recorder.events.clear();
  const auto counter = table.NextAutoIncValue();
  EXPECT_THROW(table.Append(), TableError);
  EXPECT_EQ(table.RecordCount(), 2u);
  EXPECT_EQ(table.NextAutoIncValue(), counter);
  EXPECT_EQ(recorder.events, (Names_{"+?2"}));
  table.RemoveObserver(&veto);
  table.RemoveObserver(&recorder);
  table.EmptyTable();
  EXPECT_EQ(recorder.events.size(), 1u);
}

TEST(TableCursor, LargeTablesStayFast) {
  // 100,000 records: appending, locating the last, and deleting every other record in a loop
  // must stay far from quadratic.
  const auto start = std::chrono::steady_clock::now();
  Table table = MachineTable();
  table.DisableControls();
  for (int i = 0; i < 100'000; ++i)
    AddMachine(table, "PC" + std::to_string(i));
  EXPECT_TRUE(table.Locate("Name", {"PC99999"}));
  const Bookmark last = table.GetBookmark();
  table.First();
  bool drop = true;
  while (!table.Eof()) {
    if (drop) {
      table.Delete();
    } else {
      table.Next();
    }
    drop = !drop;
  }
  table.EnableControls();
  EXPECT_EQ(table.RecordCount(), 50'000u);
  EXPECT_EQ(table.IndexOf(last), 49'999u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace lw::tables
