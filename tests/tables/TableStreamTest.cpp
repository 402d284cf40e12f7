#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>

#include "tables/BinaryIo.h"
#include "tables/Table.h"
#include "tests/support/TestSupport.h"

// Counts what the program allocates while `counting` is set. The replacements pair malloc with
// free, which GCC cannot see through once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocated{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting) allocated += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace lw::tables {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::vector<FieldDef> AllTypes() {
  return {
      {"ID", FieldType::AutoInc},    {"Name", FieldType::String, 8}, {"Count", FieldType::Integer},
      {"Big", FieldType::LargeInt},  {"Flag", FieldType::Boolean},   {"Ratio", FieldType::Float},
      {"When", FieldType::DateTime}, {"Day", FieldType::Date},       {"Notes", FieldType::Memo}};
}

// Three records: every field set (non-ASCII text), every field null, and extreme values.
void Fill(Table& table, std::size_t memoSize = 100'000) {
  table.Append();
  table.FieldByName("Name").SetAsString(
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // 9 characters, cut to 8
  table.FieldByName("Count").SetAsInteger(42);
  table.FieldByName("Big").SetAsLargeInt(1LL << 40);
  table.FieldByName("Flag").SetAsBoolean(true);
  table.FieldByName("Ratio").SetAsFloat(0.1);
  table.FieldByName("When").SetAsDateTime(EncodeDateTime({2023, 11, 5, 17, 30, 12, 250}));
  table.FieldByName("Day").SetAsDateTime(EncodeDateTime({1999, 12, 31}));
  table.FieldByName("Notes").SetAsString(std::string(memoSize, 'x') + "\n\xE2\x82\xAC");
  table.Append();
  table.Append();
  table.FieldByName("Name").SetAsString("");
  table.FieldByName("Count").SetAsInteger(INT32_MIN);
  table.FieldByName("Big").SetAsLargeInt(INT64_MAX);
  table.FieldByName("Flag").SetAsBoolean(false);
  table.FieldByName("Ratio").SetAsFloat(-1e300);
  table.FieldByName("When").SetAsDateTime(-1.25);
  table.FieldByName("Day").SetAsDateTime(EncodeDateTime({1, 1, 1}));
  table.FieldByName("Notes").SetAsString(std::string("a\0b", 3));
}

// Everything observable about a table: its bytes, cursor and counter.
struct Snapshot {
  std::string bytes;
  std::ptrdiff_t recNo;
  bool bof, eof;
  std::int64_t nextAutoInc;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const Table& table) {
  std::ostringstream out;
  table.SaveToStream(out);
  return {out.str(), table.RecNo(), table.Bof(), table.Eof(), table.NextAutoIncValue()};
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const TableStreamError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(TableStream, RoundTripsEveryFieldTypeThroughAFile) {
  test::TempDir dir;
  const fs::path file = dir.path() / "machines.nml";
  Table original(AllTypes());
  Fill(original);
  original.SaveToFile(file);
  EXPECT_FALSE(fs::exists(dir.path() / "machines.nml.tmp"));

  Table copy(AllTypes());
  copy.LoadFromFile(file, LoadMode::Replace);
  EXPECT_EQ(Take(copy).bytes, Take(original).bytes);
  ASSERT_EQ(copy.RecordCount(), 3u);
  EXPECT_EQ(copy.RecNo(), 0);
  EXPECT_EQ(copy.FieldByName("Name").AsString(),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(copy.FieldByName("When").AsString(), "2023-11-05 17:30:12.250");
  EXPECT_DOUBLE_EQ(copy.FieldByName("Ratio").AsFloat(), 0.1);
  copy.Next();
  for (std::size_t f = 1; f < copy.FieldCount(); ++f)
    EXPECT_TRUE(copy.FieldAt(f).IsNull());
  copy.Next();
  EXPECT_FALSE(copy.FieldByName("Name").IsNull());  // "" stays distinct from null in a text
  EXPECT_EQ(copy.FieldByName("Big").AsLargeInt(), INT64_MAX);
  EXPECT_EQ(copy.FieldByName("Notes").AsString(), std::string("a\0b", 3));
  EXPECT_EQ(copy.FieldByName("When").AsString(), "1899-12-29 06:00:00");
  EXPECT_EQ(copy.NextAutoIncValue(), 4);
}

TEST(TableStream, WritesTheDocumentedBytes) {
  Table table({{"ID", FieldType::AutoInc}, {"Name", FieldType::String, 4}});
  table.Append();
  table.FieldByName("Name").SetAsString("\xC3\xA9");
  table.Append();
  std::ostringstream out;
  table.SaveToStream(out);
  const std::string bytes = out.str();
  const std::string expected(
      "LWTABLE\0"  // magic
      "\x01\x00"
      "\x00\x00"  // version 1, flags
      "\x02\x00"  // two fields
      "\x02\x00"
      "ID"
      "\x09"
      "\x00\x00\x00\x00"
      "\x00\x00"
      "\x04\x00"
      "Name"
      "\x01"
      "\x04\x00\x00\x00"
      "\x00\x00"
      "\x03\x00\x00\x00\x00\x00\x00\x00"  // next auto-increment value
      "\x02\x00\x00\x00"                  // two records
      "\x00"
      "\x01\x00\x00\x00"
      "\x02\x00\x00\x00"
      "\xC3\xA9"
      "\x02"
      "\x02\x00\x00\x00",  // Name null
      66);
  ASSERT_EQ(bytes.size(), expected.size() + 4);
  EXPECT_EQ(bytes.substr(0, expected.size()), expected);
  detail::Crc32 crc;
  crc.Update(expected.data(), expected.size());
  const std::uint32_t c = crc.Value();
  EXPECT_EQ(bytes.substr(expected.size()),
            std::string({static_cast<char>(c), static_cast<char>(c >> 8),
                         static_cast<char>(c >> 16), static_cast<char>(c >> 24)}));
  detail::Crc32 check;
  check.Update("123456789", 9);
  EXPECT_EQ(check.Value(), 0xCBF43926u);
}

TEST(TableStream, AppendOnLoadRenumbersAfterTheExistingRecords) {
  test::TempDir dir;
  const fs::path file = dir.path() / "queue.mdf";
  Table source(AllTypes());
  Fill(source);
  source.SaveToFile(file);

  Table table(AllTypes());
  for (int i = 0; i < 4; ++i)
    table.Append();
  table.MoveTo(1);
  table.Delete();  // IDs 1, 3, 4; counter at 5
  table.MoveTo(0);
  table.LoadFromFile(file, LoadMode::Append);
  ASSERT_EQ(table.RecordCount(), 6u);
  std::vector<std::int32_t> ids;
  for (table.First(); !table.Eof(); table.Next())
    ids.push_back(table.FieldByName("ID").AsInteger());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 3, 4, 5, 6, 7}));
  table.MoveTo(3);
  EXPECT_EQ(table.FieldByName("Count").AsInteger(), 42);
  EXPECT_EQ(table.NextAutoIncValue(), 8);
}

TEST(TableStream, ReplaceKeepsTheFileNumbersAndNeverTurnsTheCounterBack) {
  test::TempDir dir;
  const fs::path file = dir.path() / "results.sti";
  Table source(AllTypes());
  Fill(source);  // IDs 1..3, counter 4
  source.SaveToFile(file);

  Table busy(AllTypes());
  for (int i = 0; i < 9; ++i)
    busy.Append();  // counter 10
  busy.LoadFromFile(file, LoadMode::Replace);
  EXPECT_EQ(busy.RecordCount(), 3u);
  busy.Last();
  EXPECT_EQ(busy.FieldByName("ID").AsInteger(), 3);
  busy.Append();
  EXPECT_EQ(busy.FieldByName("ID").AsInteger(), 10);
}

TEST(TableStream, MatchesFieldsByNameAndConvertsWhereSensible) {
  Table source({{"ID", FieldType::AutoInc},
                {"Name", FieldType::String, 20},
                {"Extra", FieldType::Integer},
                {"Port", FieldType::Integer},
                {"Label", FieldType::Memo}});
  source.Append();
  source.FieldByName("Name").SetAsString("WORKSTATION-0001");
  source.FieldByName("Extra").SetAsInteger(9);
  source.FieldByName("Port").SetAsInteger(445);
  source.FieldByName("Label").SetAsString("139");
  std::stringstream stream;
  source.SaveToStream(stream);

  Table target({{"Label", FieldType::Integer},
                {"name", FieldType::String, 4},
                {"Port", FieldType::String, 10},
                {"Missing", FieldType::Boolean}});
  target.LoadFromStream(stream, LoadMode::Replace);
  EXPECT_EQ(target.FieldByName("Name").AsString(), "WORK");
  EXPECT_EQ(target.FieldByName("Port").AsString(), "445");
  EXPECT_EQ(target.FieldByName("Label").AsInteger(), 139);
  EXPECT_TRUE(target.FieldByName("Missing").IsNull());

  // Text that is no number, and a type that does not convert, refuse the whole load.
  source.FieldByName("Label").SetAsString("port 139");
  std::stringstream badText;
  source.SaveToStream(badText);
  const Snapshot before = Take(target);
  EXPECT_EQ(ErrorOf([&] { target.LoadFromStream(badText, LoadMode::Append, "queue.mdf"); }),
            "queue.mdf cannot be loaded: record 0: field \"Label\": \"port 139\" is not a whole "
            "number");
  EXPECT_EQ(Take(target), before);

  Table flags({{"Port", FieldType::Boolean}});
  std::stringstream again;
  source.SaveToStream(again);
  EXPECT_EQ(ErrorOf([&] { flags.LoadFromStream(again, LoadMode::Replace, "queue.mdf"); }),
            "queue.mdf cannot be loaded: field \"Port\" is Integer in the file but Boolean in "
            "the table");
}

TEST(TableStream, TruncatedFilesLeaveTheTableAsItWas) {
  test::TempDir dir;
  Table source(AllTypes());
  Fill(source, 10);  // small enough to cut at every byte
  std::ostringstream out;
  source.SaveToStream(out);
  const std::string whole = out.str();

  Table table(AllTypes());
  Fill(table, 10);
  table.MoveTo(1);
  const Bookmark mark = table.GetBookmark();
  const Snapshot before = Take(table);
  const fs::path file = dir.path() / "cut.fcl";
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    test::WriteText(file, whole.substr(0, cut));
    const LoadMode mode = cut % 2 ? LoadMode::Append : LoadMode::Replace;
    ASSERT_EQ(ErrorOf([&] { table.LoadFromFile(file, mode); }), file.string() + " is truncated")
        << "cut at " << cut;
    ASSERT_EQ(Take(table), before) << "cut at " << cut;
  }
  EXPECT_TRUE(table.BookmarkValid(mark));
}

TEST(TableStream, RefusesFilesThatAreNotOursOrDamaged) {
  test::TempDir dir;
  Table source(AllTypes());
  Fill(source);
  std::ostringstream out;
  source.SaveToStream(out);
  const std::string good = out.str();

  const auto patched = [&](std::size_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  struct Case {
    const char* name;
    std::string content;
    std::string problem;
  };
  const Case cases[] = {
      {"text.acr", "Name;Domain\r\nPC1;LAB\r\n", " is not a Linkwright table file"},
      {"empty.acr", "", " is not a Linkwright table file"},
      {"newer.acr", patched(8, '\x02'),
       " was written by a newer version of Linkwright (table format 2; this version reads up to "
       "1)"},
      {"flags.acr", patched(10, '\x01'),
       " uses table format features this version does not know (flags 1)"},
      {"type.acr", patched(18, '\x0A'), " is corrupt: field \"ID\" has the unknown type code 10"},
      {"value.acr", patched(good.size() - 7, 'Z'), " is corrupt: checksum mismatch"},
      {"tail.acr", good + "x", " is corrupt: unexpected data after the end of the table"},
  };
  Table table(AllTypes());
  Fill(table);
  const Snapshot before = Take(table);
  for (const auto& c : cases) {
    const fs::path file = dir.path() / c.name;
    test::WriteText(file, c.content);
    EXPECT_EQ(ErrorOf([&] { table.LoadFromFile(file, LoadMode::Replace); }),
              file.string() + c.problem);
    EXPECT_EQ(Take(table), before) << c.name;
  }
  EXPECT_EQ(ErrorOf([&] { table.LoadFromFile(dir.path() / "none.nml", LoadMode::Replace); }),
            (dir.path() / "none.nml").string() + " does not exist");
}

// Bytes of a stream header as the format page lays them out, with a correct CRC at the end.
class Crafted {
 public:
  Crafted() { Bytes("LWTABLE", 8).U16(1).U16(0); }
  Crafted& U8(std::uint8_t v) { return Le(v, 1); }
  Crafted& U16(std::uint16_t v) { return Le(v, 2); }
  Crafted& U32(std::uint32_t v) { return Le(v, 4); }
  Crafted& I64(std::int64_t v) { return Le(static_cast<std::uint64_t>(v), 8); }
  Crafted& Bytes(const char* text, std::size_t size) {
    bytes_.append(text, size);
    return *this;
  }
  Crafted& Field(const char* name, FieldType type, std::uint32_t size) {
    U16(static_cast<std::uint16_t>(std::strlen(name))).Bytes(name, std::strlen(name));
    return U8(static_cast<std::uint8_t>(type)).U32(size).U16(0);
  }
  std::string WithCrc() const {
    detail::Crc32 crc;
    crc.Update(bytes_.data(), bytes_.size());
    std::string whole = bytes_;
    for (int i = 0; i < 4; ++i)
      whole.push_back(static_cast<char>(crc.Value() >> (8 * i)));
    return whole;
  }

 private:
  Crafted& Le(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i)
      bytes_.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  std::string bytes_;
};

std::size_t BytesAllocatedBy(const std::function<void()>& action) {
  allocated = 0;
  counting = true;
  action();
  counting = false;
  return allocated;
}

// A header's counts and sizes cannot make the reader loop or allocate beyond what the file holds.
TEST(TableStream, CountsAndSizesBeyondTheFileAreRefusedAtOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string problem;
  };
  const Case cases[] = {
      {"no fields, four billion records", Crafted().U16(0).I64(1).U32(0xFFFFFFF0).WithCrc(),
       " is corrupt: 4294967280 records without any field"},
      {"more fields than bytes", Crafted().U16(0xFFFF).Field("A", FieldType::Memo, 0).WithCrc(),
       " is truncated"},
      {"more records than bytes",
       Crafted().U16(1).Field("A", FieldType::Memo, 0).I64(1).U32(0xFFFFFFFF).U8(1).WithCrc(),
       " is truncated"},
      {"a text longer than the file",
       Crafted()
           .U16(1)
           .Field("A", FieldType::Memo, 0)
           .I64(1)
           .U32(1)
           .U8(0)
           .U32(0xFFFFFFF0)
           .WithCrc(),
       " is truncated"},
      {"a name longer than the file", Crafted().U16(1).U16(0xFFFF).Bytes("A", 1).WithCrc(),
       " is truncated"},
  };
  Table table(AllTypes());
  Fill(table, 10);
  const Snapshot before = Take(table);
  test::TempDir dir;
  const fs::path file = dir.path() / "crafted.acr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteText(file, c.bytes);
    const auto start = std::chrono::steady_clock::now();
    std::string fromFile;
    std::string fromStream;
    const std::size_t bytes = BytesAllocatedBy([&] {
      fromFile = ErrorOf([&] { table.LoadFromFile(file, LoadMode::Append); });
      std::istringstream in(c.bytes);
      fromStream = ErrorOf([&] { table.LoadFromStream(in, LoadMode::Replace, "crafted"); });
    });
    EXPECT_EQ(fromFile, file.string() + c.problem);
    EXPECT_EQ(fromStream, "crafted" + c.problem);
    EXPECT_LT(bytes, 64u * 1024);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Take(table), before);
  }
}

TEST(TableStream, StreamsCanCarryMoreThanOneTable) {
  Table first(AllTypes());
  Fill(first);
  Table second({{"Key", FieldType::String, 10}});
  second.Append();
  second.FieldByName("Key").SetAsString("value");
  std::stringstream stream;
  first.SaveToStream(stream);
  second.SaveToStream(stream);

  Table a(AllTypes());
  Table b({{"Key", FieldType::String, 10}});
  a.LoadFromStream(stream, LoadMode::Replace);
  b.LoadFromStream(stream, LoadMode::Replace);
  EXPECT_EQ(Take(a).bytes, Take(first).bytes);
  EXPECT_EQ(b.FieldByName("Key").AsString(), "value");
}

TEST(TableStream, FailedSavesKeepTheOldFile) {
  test::TempDir dir;
  Table table(AllTypes());
  Fill(table);
  const fs::path file = dir.path() / "machines.nml";
  test::WriteText(file, "old contents");

  // The folder does not exist.
  const fs::path nowhere = dir.path() / "missing" / "machines.nml";
  EXPECT_EQ(ErrorOf([&] { table.SaveToFile(nowhere); }),
            "cannot save " + nowhere.string() +
                ": cannot create a temporary file beside it (No such file or directory)");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));

  // The rename fails (the target is a folder with something in it): no temporary is left.
  const fs::path folder = dir.path() / "taken.nml";
  fs::create_directories(folder / "inside");
  EXPECT_NE(ErrorOf([&] { table.SaveToFile(folder); }).find("cannot save"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_FALSE(fs::exists(dir.path() / "taken.nml.tmp"));

  // A good save replaces the old file.
  table.SaveToFile(file);
  Table copy(AllTypes());
  copy.LoadFromFile(file, LoadMode::Replace);
  EXPECT_EQ(copy.RecordCount(), 3u);
}

TEST(TableStream, FailedSaveInAReadOnlyFolderKeepsTheOldFile) {
  test::TempDir dir;
  const fs::path folder = dir.path() / "locked";
  fs::create_directory(folder);
  const fs::path file = folder / "machines.nml";
  test::WriteText(file, "old contents");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const bool enforced = !std::ofstream(folder / "probe").is_open();
  if (enforced) {
    Table table(AllTypes());
    Fill(table);
    EXPECT_NE(ErrorOf([&] { table.SaveToFile(file); }).find("cannot save"), std::string::npos);
    EXPECT_EQ(test::ReadText(file), "old contents");
  }
  fs::permissions(folder, fs::perms::owner_all);
  if (!enforced) GTEST_SKIP() << "folder permissions are not enforced for this user";
}

TEST(TableStream, LargeTablesSaveAndLoadQuickly) {
  test::TempDir dir;
  const fs::path file = dir.path() / "big.nml";
  const auto start = std::chrono::steady_clock::now();
  Table table({{"ID", FieldType::AutoInc},
               {"Name", FieldType::String, 15},
               {"Address", FieldType::String, 15},
               {"Seen", FieldType::DateTime}});
  for (int i = 0; i < 100'000; ++i) {
    table.Append();
    table.FieldByName("Name").SetAsString("PC" + std::to_string(i));
    table.FieldByName("Address").SetAsString("10.0." + std::to_string(i / 256 % 256) + "." +
                                             std::to_string(i % 256));
    table.FieldByName("Seen").SetAsDateTime(45000.5);
  }
  table.SaveToFile(file);
  Table copy({{"ID", FieldType::AutoInc},
              {"Name", FieldType::String, 15},
              {"Address", FieldType::String, 15},
              {"Seen", FieldType::DateTime}});
  copy.LoadFromFile(file, LoadMode::Replace);
  copy.LoadFromFile(file, LoadMode::Append);
  EXPECT_EQ(copy.RecordCount(), 200'000u);
  EXPECT_TRUE(copy.Locate("Name", {"pc99999"}, {.caseInsensitive = true}));
  EXPECT_EQ(copy.RecNo(), 99'999);
  EXPECT_EQ(copy.FieldByName("ID").AsInteger(), 100'000);
  copy.Last();
  EXPECT_EQ(copy.FieldByName("ID").AsInteger(), 200'000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace lw::tables
