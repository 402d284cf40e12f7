/*
 * Round-trips program settings through a file-backed RegFilePreferences in a temp folder. The
 * first read finds no file, returns the defaults and creates nothing. A write followed by a read
 * from a second store on the same folder gives the same settings. The file text holds MultiThreads
 * as the quoted string "6".
 */
#include <gtest/gtest.h>

#include "app/settings/ProgramSettings.h"
#include "platform/regfile/RegFilePreferences.h"
#include "tests/support/TestSupport.h"

namespace lw::app {
namespace {

TEST(ProgramSettingsFileStore, FirstStartWritesNothingAndOkRoundTrips) {
  lw::test::TempDir dir;
  platform::regfile::RegFilePreferences store(dir.path());

  const SettingsReadResult first = ReadProgramSettings(store);
  EXPECT_TRUE(first.ok());
  EXPECT_EQ(first.settings, ProgramSettings{});
  EXPECT_FALSE(std::filesystem::exists(store.filePath()));

  // The path includes non-ASCII bytes, so the file must keep them unchanged.
  const ProgramSettings chosen{
      "C:\\J\xC3\xBCrgen\\tree.nml", true, false, true, true, false, true, false, 6};
  ASSERT_EQ(WriteProgramSettings(store, chosen), "");
  platform::regfile::RegFilePreferences reopened(dir.path());
  EXPECT_EQ(ReadProgramSettings(reopened).settings, chosen);
  EXPECT_NE(lw::test::ReadText(store.filePath()).find("\"MultiThreads\"=\"6\""), std::string::npos);
}

}  // namespace
}  // namespace lw::app
