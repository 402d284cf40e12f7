#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "definitions/DefinitionStore.h"
#include "tests/support/TestSupport.h"

namespace lw::definitions {
namespace {

using namespace std::string_literals;
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

void Fill(tables::Table& table, const Rows& rows) {
  table.EmptyTable();
  for (const auto& row : rows) {
    table.Append();
    for (std::size_t f = 0; f < row.size(); ++f) {
      if (row[f]) table.FieldAt(f).SetAsString(*row[f]);
    }
  }
}

Rows Contents(const tables::Table& table) {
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

// Records the picker's list refills.
struct Lists {
  std::vector<std::pair<DefinitionKind, std::vector<std::string>>> refills;
  void Attach(DefinitionStore& store) {
    store.SetNameListRefill([this](DefinitionKind kind, const std::vector<std::string>& names) {
      refills.emplace_back(kind, names);
    });
  }
};

const Rows kNormal = {
    {"Notepad Link",
     "%windir%\\notepad.exe",
     "Notepad",
     "rsfDeskTop",
     "%windir%",
     "A \"quoted\", 100% line\r\nand more\nand a NUL \0 too"s,
     "Normal",
     "",
     "0",
     {}},
    {"Caf\u00e9 \u20ac \u0160", "C:\\x,y.exe", "L", "rsfTemp", {}, "", "", "", "", "-a -b"},
};
const Rows kFileCopy = {
    {"Same name", "\\\\admin\\links\\a.lnk", "rsfCommonDesktopDirectory"},
    {"", "%%double%%", "rsfQuickLaunch"},
};
const Rows kDirectoryCopy = {
    {"Same name", "C:\\Links\\\u65e5\u672c \u0101", "rsfProfileAllUsersNew"},
};

TEST(DefinitionStoreTest, RoundTripOfAllThreeKinds) {
  test::TempDir dir;
  DefinitionStore saved(dir.path());
  Fill(saved.TableOf(DefinitionKind::Normal), kNormal);
  Fill(saved.TableOf(DefinitionKind::FileCopy), kFileCopy);
  Fill(saved.TableOf(DefinitionKind::DirectoryCopy), kDirectoryCopy);
  ASSERT_TRUE(saved.SaveShortcutDefinitions());

  DefinitionStore loaded(dir.path());
  Lists lists;
  lists.Attach(loaded);
  const StoreResult result = loaded.LoadShortcutDefinitions(true);
  ASSERT_TRUE(result) << result.error;

  EXPECT_EQ(Contents(loaded.TableOf(DefinitionKind::Normal)), kNormal);
  EXPECT_EQ(Contents(loaded.TableOf(DefinitionKind::FileCopy)), kFileCopy);
  // Characters the code page lacks come back as question marks.
  EXPECT_EQ(Contents(loaded.TableOf(DefinitionKind::DirectoryCopy)),
            (Rows{{"Same name", "C:\\Links\\?? ?", "rsfProfileAllUsersNew"}}));

  using Refill = std::pair<DefinitionKind, std::vector<std::string>>;
  EXPECT_EQ(
      lists.refills,
      (std::vector<Refill>{{DefinitionKind::Normal, {"Notepad Link", "Caf\u00e9 \u20ac \u0160"}},
                           {DefinitionKind::FileCopy, {"Same name", ""}},
                           {DefinitionKind::DirectoryCopy, {"Same name"}}}));
  for (const DefinitionKind kind : kDefinitionKinds)
    EXPECT_EQ(loaded.TableOf(kind).RecNo(), 0);
}

TEST(DefinitionStoreTest, LoadStopsAtTheFirstFailure) {
  const std::string malformed =
      "\"@@TABLEDEF START@@\"\r\n\"ShortCutName=Text,200\"\r\n\"@@TABLEDEF END@@\"\r\n";
  struct Case {
    const char* name;
    std::optional<DefinitionKind> missing;
    bool malformedFileCopy;
    DefinitionKind failing;
    const char* error;  // exact text, when the failure is the file's content
    bool normalLoaded;
  };
  const Case cases[] = {
      {"Normal file missing", DefinitionKind::Normal, false, DefinitionKind::Normal, nullptr,
       false},
      {"File Copy file malformed", std::nullopt, true, DefinitionKind::FileCopy,
       R"(Unknown field type (Text) in CSV file. ("ShortCutName=Text,200"))", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    {
      DefinitionStore writer(dir.path());
      Fill(writer.TableOf(DefinitionKind::Normal), {{"from file"}});
      Fill(writer.TableOf(DefinitionKind::FileCopy), {{"from file"}});
      Fill(writer.TableOf(DefinitionKind::DirectoryCopy), {{"from file"}});
      ASSERT_TRUE(writer.SaveShortcutDefinitions());
    }
    if (c.missing) std::filesystem::remove(DefinitionFile(dir.path(), *c.missing));
    if (c.malformedFileCopy) {
      test::WriteText(DefinitionFile(dir.path(), DefinitionKind::FileCopy), malformed);
    }

    DefinitionStore store(dir.path());
    for (const DefinitionKind kind : kDefinitionKinds)
      Fill(store.TableOf(kind), {{"in memory"}, {"second"}});
    Lists lists;
    lists.Attach(store);
    const StoreResult result = store.LoadShortcutDefinitions(true);

    EXPECT_FALSE(result);
    EXPECT_EQ(result.file, DefinitionFile(dir.path(), c.failing));
    if (c.error) {
      EXPECT_EQ(result.error, c.error);
    } else {
      EXPECT_NE(result.error.find(DefinitionFile(dir.path(), c.failing).string()),
                std::string::npos)
          << result.error;
    }
    EXPECT_TRUE(lists.refills.empty());
    const Rows kept = {{"in memory", {}, {}}, {"second", {}, {}}};
    const auto& normal = Contents(store.TableOf(DefinitionKind::Normal));
    EXPECT_EQ(normal.size(), c.normalLoaded ? 1u : 2u);
    EXPECT_EQ(normal[0][0], c.normalLoaded ? "from file" : "in memory");
    EXPECT_EQ(Contents(store.TableOf(DefinitionKind::FileCopy)), kept);
    EXPECT_EQ(Contents(store.TableOf(DefinitionKind::DirectoryCopy)), kept);
  }
}

TEST(DefinitionStoreTest, FirstLoadCreatesTheFolderAndLeavesTablesEmpty) {
  test::TempDir dir;
  const auto programFolder = dir.path() / "not" / "yet";
  DefinitionStore store(programFolder);
  Lists lists;
  lists.Attach(store);

  EXPECT_FALSE(store.LoadShortcutDefinitions(true));
  EXPECT_TRUE(std::filesystem::is_directory(DefinitionFolder(programFolder)));
  EXPECT_TRUE(lists.refills.empty());
  for (const DefinitionKind kind : kDefinitionKinds)
    EXPECT_TRUE(store.TableOf(kind).IsEmpty());
}

TEST(DefinitionStoreTest, LoadWithoutFilesOnlyRefillsTheLists) {
  test::TempDir dir;
  DefinitionStore store(dir.path() / "program");
  Fill(store.TableOf(DefinitionKind::Normal), {{"b"}, {"a"}, {"b"}});
  Fill(store.TableOf(DefinitionKind::DirectoryCopy), {{"d"}});
  store.TableOf(DefinitionKind::Normal).Last();
  Lists lists;
  lists.Attach(store);

  EXPECT_TRUE(store.LoadShortcutDefinitions(false));
  using Refill = std::pair<DefinitionKind, std::vector<std::string>>;
  EXPECT_EQ(lists.refills, (std::vector<Refill>{{DefinitionKind::Normal, {"b", "a", "b"}},
                                                {DefinitionKind::FileCopy, {}},
                                                {DefinitionKind::DirectoryCopy, {"d"}}}));
  EXPECT_EQ(store.TableOf(DefinitionKind::Normal).RecNo(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "program"));
}

TEST(DefinitionStoreTest, FailedSaveWritesNothingAfterItAndLeavesNoTemporary) {
  test::TempDir dir;
  DefinitionStore store(dir.path());
  Fill(store.TableOf(DefinitionKind::Normal), {{"old"}});
  ASSERT_TRUE(store.SaveShortcutDefinitions());
  const auto normalFile = DefinitionFile(dir.path(), DefinitionKind::Normal);
  const auto folder = normalFile.parent_path();
  std::filesystem::remove(DefinitionFile(dir.path(), DefinitionKind::FileCopy));

  // A folder with something in it holds the file's name, so the rename fails.
  std::filesystem::remove(normalFile);
  std::filesystem::create_directories(normalFile / "inside");
  Fill(store.TableOf(DefinitionKind::Normal), {{"new"}});
  const StoreResult failed = store.SaveShortcutDefinitions();

  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.file, normalFile);
  EXPECT_EQ(failed.error.rfind("cannot save " + normalFile.string() + ": ", 0), 0u) << failed.error;
  EXPECT_TRUE(std::filesystem::is_directory(normalFile / "inside"));
  EXPECT_FALSE(std::filesystem::exists(DefinitionFile(dir.path(), DefinitionKind::FileCopy)));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    ++entries;
  EXPECT_EQ(entries, 2u);  // the folder in the way and the directory-copy file

  std::filesystem::remove_all(normalFile);
  ASSERT_TRUE(store.SaveShortcutDefinitions());
  EXPECT_NE(test::ReadText(normalFile).find("\"new\","), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(DefinitionFile(dir.path(), DefinitionKind::FileCopy)));
}

TEST(DefinitionStoreTest, NamesAreUniqueWithinOneKindOnly) {
  DefinitionStore store("unused");
  Fill(store.TableOf(DefinitionKind::Normal), {{"Notepad Link"}});
  Fill(store.TableOf(DefinitionKind::FileCopy), {{"Other"}});

  EXPECT_TRUE(store.HasDefinitionNamed(DefinitionKind::Normal, "Notepad Link"));
  EXPECT_FALSE(store.HasDefinitionNamed(DefinitionKind::Normal, "notepad link"));
  EXPECT_FALSE(store.HasDefinitionNamed(DefinitionKind::Normal, "Notepad Link "));
  EXPECT_FALSE(store.HasDefinitionNamed(DefinitionKind::FileCopy, "Notepad Link"));
}

}  // namespace
}  // namespace lw::definitions
