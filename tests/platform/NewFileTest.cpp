#include "platform/NewFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/TestSupport.h"

namespace lw::platform {
namespace {

TEST(NewFile, CreatesOnlyWhatDoesNotExistAndNeverEmptiesAFile) {
  const test::TempDir dir;
  const auto taken = dir.path() / "failed-fetch.fcl";
  test::WriteText(taken, "an earlier list");
  struct Case {
    std::filesystem::path path;
    std::errc error;
  };
  for (const Case& c :
       {Case{taken, std::errc::file_exists},
        Case{dir.path() / "missing" / "new.fcl", std::errc::no_such_file_or_directory}}) {
    std::error_code error;
    EXPECT_EQ(CreateNewFileForWriting(c.path, error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path << ": " << error.message();
  }
  EXPECT_EQ(test::ReadText(taken), "an earlier list");

  // A new name is created and written as binary, under a name beyond ASCII too.
  const auto fresh = dir.path() / std::filesystem::path(u8"Grüße.fcl");
  std::error_code error;
  std::FILE* file = CreateNewFileForWriting(fresh, error);
  ASSERT_NE(file, nullptr) << error.message();
  EXPECT_FALSE(error);
  EXPECT_GE(std::fputs("line\nnext", file), 0);
  EXPECT_EQ(std::fclose(file), 0);
  EXPECT_EQ(test::ReadText(fresh), "line\nnext");
}

}  // namespace
}  // namespace lw::platform
