// Where the program keeps its files: never beside an installed executable.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings/ProgramFolder.h"
#include "tests/support/TestSupport.h"

namespace lw::app {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolderTest, AnInstalledTreeIsToldFromABuildOrAnUnpackedFolder) {
  const lw::test::TempDir temp;
  fs::create_directories(temp.path() / "usr/bin");
  fs::create_directories(temp.path() / "usr/share/doc/linkwright");
  fs::create_directories(temp.path() / "build/default/gui/window");
  fs::create_directories(temp.path() / "opt/tool/bin");
  fs::create_directories(temp.path() / "zip/share/doc/linkwright");
  EXPECT_TRUE(IsInstalledTree(temp.path() / "usr/bin"));
  EXPECT_FALSE(IsInstalledTree(temp.path() / "build/default/gui/window"));
  EXPECT_FALSE(IsInstalledTree(temp.path() / "opt/tool/bin"));  // not ours
  EXPECT_FALSE(IsInstalledTree(temp.path() / "zip"));           // no bin folder: a .zip
  EXPECT_EQ(ResolveProgramFolder("/chosen", {}), fs::path("/chosen"));
}

}  // namespace
}  // namespace lw::app
