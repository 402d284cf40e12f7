#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "tables/AtomicFile.h"
#include "tables/Table.h"
#include "tests/support/TestSupport.h"

namespace lw::tables {
namespace {

namespace fs = std::filesystem;

// Every atomic save of the program goes through one helper; the table streams use its streaming
// form, the text files its bytes form.
struct Saver {
  const char* name;
  std::function<void(const fs::path&)> save;
  std::string expected;
};

std::vector<Saver> Savers() {
  auto table = std::make_shared<Table>(std::vector<FieldDef>{{"Name", FieldType::String, 10}});
  table->Append();
  table->FieldByName("Name").SetAsString("PC1");
  std::ostringstream stream;
  table->SaveToStream(stream);
  return {
      {"table stream", [table](const fs::path& file) { table->SaveToFile(file); }, stream.str()},
      {"bytes", [](const fs::path& file) { ReplaceFileAtomically(file, "new contents"); },
       "new contents"},
  };
}

std::vector<fs::path> FolderEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries.push_back(entry.path().filename());
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(AtomicFile, NeverFollowsOrReplacesWhatLiesUnderTheTemporaryName) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.name);
    test::TempDir dir;
    const fs::path file = dir.path() / "machines.nml";
    const fs::path victim = dir.path() / "victim.txt";
    test::WriteText(file, "old contents");
    test::WriteText(victim, "precious");
    // What a program that names its temporary "<file>.tmp" would truncate through a link.
    std::error_code noLinks;
    fs::create_symlink(victim, dir.path() / "machines.nml.tmp", noLinks);
    if (noLinks) GTEST_SKIP() << "this host makes no symbolic links: " << noLinks.message();
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.tmp");

    saver.save(file);

    EXPECT_EQ(test::ReadText(file), saver.expected);
    EXPECT_EQ(test::ReadText(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "machines.nml.tmp"));
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<fs::path>{"dangling.tmp", "machines.nml",
                                                                "machines.nml.tmp", "victim.txt"}));
  }
}

TEST(AtomicFile, FailuresKeepTheOldFileAndLeaveNoTemporary) {
  test::TempDir dir;
  const fs::path file = dir.path() / "list.dat";
  test::WriteText(file, "old contents");

  // The writer gives up half way.
  EXPECT_THROW(ReplaceFileAtomically(file,
                                     [](std::ostream& out) {
                                       out << "half";
                                       throw std::runtime_error("stopped");
                                     }),
               std::runtime_error);
  EXPECT_EQ(test::ReadText(file), "old contents");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<fs::path>{"list.dat"});

  // The folder does not exist.
  const fs::path nowhere = dir.path() / "missing" / "list.dat";
  try {
    ReplaceFileAtomically(nowhere, "x");
    ADD_FAILURE() << "no error";
  } catch (const FileSaveError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot save " + nowhere.string() +
                                         ": cannot create a temporary file beside it (No such "
                                         "file or directory)");
  }

  // The rename fails: a folder with something in it holds the name.
  const fs::path taken = dir.path() / "taken.dat";
  fs::create_directories(taken / "inside");
  EXPECT_THROW(ReplaceFileAtomically(taken, "x"), FileSaveError);
  EXPECT_TRUE(fs::is_directory(taken / "inside"));
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<fs::path>{"list.dat", "taken.dat"}));
}

}  // namespace
}  // namespace lw::tables
