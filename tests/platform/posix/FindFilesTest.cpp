#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/PosixFiles.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::posix {
namespace {

namespace fs = std::filesystem;

class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "B.TXT", "ab.txt", "a.b.txt", "readme", "data.tx"}) {
      lw::test::WriteText(root_.path() / name, "12345");
    }
    fs::create_directory(root_.path() / "Sub");
  }

  std::vector<std::string> Find(const std::string& mask, WinError* code) {
    std::vector<FindData> entries;
    *code = files_.FindFiles(root_.str() + "/" + mask, &entries);
    std::vector<std::string> names;
    for (const auto& entry : entries)
      names.push_back(entry.name);
    return names;
  }

  lw::test::TempDir root_;
  PosixFiles files_;
};

TEST_F(FindFilesTest, MasksSelectNamesInFolderOrder) {
  using Names = std::vector<std::string>;
  const Names all = {".", "..", "a.b.txt", "a.txt", "ab.txt", "B.TXT", "data.tx", "readme", "Sub"};
  const std::pair<const char*, Names> cases[] = {
      {"*", all},
      {"*.*", all},
      {"*.TXT", {"a.b.txt", "a.txt", "ab.txt", "B.TXT"}},
      {"?.txt", {"a.txt", "B.TXT"}},
      {"a?.txt", {"a.txt", "ab.txt"}},
      {"*.tx", {"data.tx"}},
      {"*.", {".", "..", "readme", "Sub"}},
      {"SUB", {"Sub"}},
      {"A*", {"a.b.txt", "a.txt", "ab.txt"}},
  };
  for (const auto& [mask, expected] : cases) {
    WinError code = 1;
    EXPECT_EQ(Find(mask, &code), expected) << mask;
    EXPECT_EQ(code, 0u) << mask;
  }
}

TEST_F(FindFilesTest, EntriesCarryAttributesSizeAndTime) {
  const auto file = root_.path() / "a.txt";
  ::chmod(file.c_str(), 0444);
  const struct timespec times[2] = {{0, UTIME_NOW}, {1'500'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  std::vector<FindData> entries;
  ASSERT_EQ(files_.FindFiles(root_.str() + "/*", &entries), 0u);
  ASSERT_GE(entries.size(), 4u);
  EXPECT_EQ(entries[0].attributes, kFileAttributeDirectory);
  EXPECT_EQ(entries[1].attributes, kFileAttributeDirectory);
  EXPECT_EQ(entries[3].name, "a.txt");
  EXPECT_EQ(entries[3].attributes, kFileAttributeArchive | kFileAttributeReadOnly);
  EXPECT_EQ(entries[3].size, 5u);
  EXPECT_EQ(entries[3].lastWriteUnixSeconds, 1'500'000'000);
  EXPECT_EQ(entries.back().name, "Sub");
  EXPECT_EQ(entries.back().attributes, kFileAttributeDirectory);
}

TEST_F(FindFilesTest, NoMatchAndMissingFolderAreTold) {
  const std::pair<std::string, WinError> cases[] = {
      {root_.str() + "/nothing*", kErrorFileNotFound},
      {root_.str() + "/", kErrorFileNotFound},
      {root_.str() + "/missing/*", kErrorPathNotFound},
      {root_.str() + "/a.txt/*", kErrorPathNotFound},
  };
  for (const auto& [pattern, code] : cases) {
    std::vector<FindData> entries(1);
    SetThreadLastError(0);
    EXPECT_EQ(files_.FindFiles(pattern, &entries), code) << pattern;
    EXPECT_EQ(GetThreadLastError(), code) << pattern;
    EXPECT_TRUE(entries.empty()) << pattern;
  }
}

}  // namespace
}  // namespace lw::platform::posix
