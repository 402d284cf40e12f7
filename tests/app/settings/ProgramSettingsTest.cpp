/*
 * Tests ReadProgramSettings and WriteProgramSettings against MemoryPreferences. It checks how each
 * stored text becomes a setting, that reading stops at the first non-string value, the order of
 * writes and a stop at the first failure, and round trips. Each read case starts from a default
 * ProgramSettings, applies its expect function and compares. The last test covers ClampThreadCount
 * and ToWorkerSettings.
 */
#include "app/settings/ProgramSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/settings/MemoryPreferences.h"

namespace lw::app {
namespace {

using platform::RegData;
using platform::RegType;
using test::MemoryPreferences;

// The exact order WriteProgramSettings is expected to write the values in.
const std::vector<std::string> kValueOrder = {
    "EnumFileToLoad",     "EnableWorkDomainCheck", "AlwaysPing",        "CheckForAdminPrivilege",
    "CheckForRRSRunning", "SkipAdminAssureRights", "UseAltCredentials", "LiveResults",
    "MultiThreads",       "ShowFetchVariables"};

struct ReadCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> texts;  // stored REG_SZ values
  // expect edits a default ProgramSettings into the result the case should read.
  std::function<void(ProgramSettings&)> expect;            // applied to the defaults
};

TEST(ReadProgramSettings, StoredTextsGiveTheseSettings) {
  const ReadCase cases[] = {
      {"empty store gives the defaults", {}, [](ProgramSettings&) {}},
      {"every value set",
       {{"EnumFileToLoad", "C:\\Lists\\Office Floor.nml"},
        {"EnableWorkDomainCheck", "1"},
        {"AlwaysPing", "0"},
        {"CheckForAdminPrivilege", "0"},
        {"CheckForRRSRunning", "1"},
        {"SkipAdminAssureRights", "0"},
        {"UseAltCredentials", "0"},
        {"LiveResults", "0"},
        {"MultiThreads", "4"},
        {"ShowFetchVariables", "1"}},
       [](ProgramSettings& s) {
         // The positional values follow kValueOrder: the path, then "1", "0", "0", "1", "0", "0",
         // "0" as booleans, then 4 and 1.
         s = {
             "C:\\Lists\\Office Floor.nml", true, false, false, true, false, false, false, 4, true};
       }},
      {"any non-zero number is true",
       {{"EnableWorkDomainCheck", "7"}, {"CheckForRRSRunning", "-1"}, {"AlwaysPing", "0"}},
       [](ProgramSettings& s) {
         // "7" and "-1" both read as true, while "0" reads as false.
         s.enableWorkDomainCheck = true;
         s.checkForRRSRunning = true;
         s.alwaysPing = false;
       }},
      {"text that is not a decimal integer keeps the default",
       {{"AlwaysPing", "no"},
        {"CheckForRRSRunning", "0x1"},
        {"EnableWorkDomainCheck", " 1"},
        {"UseAltCredentials", ""},
        {"LiveResults", "+-0"},
        {"MultiThreads", "abc"}},
       [](ProgramSettings&) {}},
      {"thread count above 30 is clamped, live results forced off",
       {{"MultiThreads", "40"}},
       [](ProgramSettings& s) {
         // 40 is clamped to 30. More than one thread turns live results off even though none was
         // stored.
         s.multiThreads = 30;
         s.liveResults = false;
       }},
      {"thread count below 1 is clamped", {{"MultiThreads", "0"}}, [](ProgramSettings&) {}},
      {"negative thread count", {{"MultiThreads", "-12"}}, [](ProgramSettings&) {}},
      {"thread count out of the integer range is not a number",
       {{"MultiThreads", "99999999999"}},
       [](ProgramSettings&) {}},
      {"a signed number is a number",
       {{"MultiThreads", "+2"}},
       [](ProgramSettings& s) {
         // A leading plus is accepted, so "+2" gives two threads and live results go off.
         s.multiThreads = 2;
         s.liveResults = false;
       }},
      {"one thread keeps live results as stored",
       {{"MultiThreads", "1"}, {"LiveResults", "0"}},
       [](ProgramSettings& s) { s.liveResults = false; }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPreferences preferences;
    for (const auto& [name, text] : c.texts)
      preferences.SetText(name, text);
    // Seeding is not logged, but clearing here makes the check below prove that reading writes
    // nothing.
    preferences.writes.clear();

    const SettingsReadResult result = ReadProgramSettings(preferences);

    ProgramSettings expected;
    c.expect(expected);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.settings, expected);
    EXPECT_TRUE(preferences.writes.empty());
  }
}

TEST(ReadProgramSettings, NonStringValueFailsKeepingWhatWasReadBefore) {
  MemoryPreferences preferences;
  preferences.SetText("EnumFileToLoad", "tree.nml");
  preferences.SetText("EnableWorkDomainCheck", "1");
  preferences.SetText("AlwaysPing", "0");
  // A DWORD in the fourth value stops the read there. Only the first three values are taken, and
  // MultiThreads keeps its default of 1.
  preferences.values[{"Software\\Linkwright\\Settings", "CheckForAdminPrivilege"}] =
      RegData{RegType::Dword, {0, 0, 0, 0}};
  // Read after the failure: these must not be taken.
  preferences.SetText("UseAltCredentials", "0");
  preferences.SetText("MultiThreads", "3");

  const SettingsReadResult result = ReadProgramSettings(preferences);

  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error,
            "Unable to read settings from Registry\rHKEY_CURRENT_USER\\Software\\Linkwright\\"
            "Settings\\");
  ProgramSettings expected;
  expected.enumFileToLoad = "tree.nml";
  expected.enableWorkDomainCheck = true;
  expected.alwaysPing = false;
  EXPECT_EQ(result.settings, expected);
  EXPECT_EQ(result.settings.multiThreads, 1);
}

TEST(ReadProgramSettings, ExpandableStringCountsAsText) {
  MemoryPreferences preferences;
  // REG_EXPAND_SZ counts as text, so the bytes '3' and NUL read as three threads.
  preferences.values[{"Software\\Linkwright\\Settings", "MultiThreads"}] =
      RegData{RegType::ExpandSz, {'3', 0}};
  const SettingsReadResult result = ReadProgramSettings(preferences);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.settings.multiThreads, 3);
}

TEST(WriteProgramSettings, WritesEveryTextInOrderAndReadsBack) {
  // One sample with every value changed, and one all default. Each is written, checked for order,
  // key path and REG_SZ type, and read back.
  const ProgramSettings samples[] = {
      {"D:\\Enum\\Main.nml", true, false, false, true, false, false, false, 12, true},
      {},
  };
  for (const ProgramSettings& settings : samples) {
    MemoryPreferences preferences;
    EXPECT_EQ(WriteProgramSettings(preferences, settings), "");
    EXPECT_EQ(preferences.writes, kValueOrder);
    for (const auto& [key, data] : preferences.values) {
      EXPECT_EQ(key.first, "Software\\Linkwright\\Settings");
      EXPECT_EQ(data.type, RegType::Sz) << key.second;
    }
    EXPECT_EQ(ReadProgramSettings(preferences).settings, settings);
  }
  MemoryPreferences preferences;
  ASSERT_EQ(WriteProgramSettings(preferences, samples[0]), "");
  // 17 bytes: the 16 characters of the path plus its NUL.
  EXPECT_EQ(preferences.Text("EnumFileToLoad"), std::string("D:\\Enum\\Main.nml\0", 17));
  EXPECT_EQ(preferences.Text("EnableWorkDomainCheck"), std::string("1\0", 2));
  EXPECT_EQ(preferences.Text("AlwaysPing"), std::string("0\0", 2));
  EXPECT_EQ(preferences.Text("MultiThreads"), std::string("12\0", 3));
}

TEST(WriteProgramSettings, FailureReportsTheTextAndKeepsEarlierValues) {
  MemoryPreferences preferences;
  // The first three writes succeed and the fourth is refused. The write then stops, so exactly
  // three values exist.
  preferences.failWriteAt = 3;
  EXPECT_EQ(WriteProgramSettings(preferences, ProgramSettings{}),
            "Error writing to Registry\rHKEY_CURRENT_USER\\Software\\Linkwright\\Settings\\");
  EXPECT_EQ(preferences.writes,
            std::vector<std::string>(kValueOrder.begin(), kValueOrder.begin() + 3));
  EXPECT_EQ(preferences.values.size(), 3u);
}

TEST(ProgramSettings, ThreadCountClampsAndWorkerCopiesEveryValue) {
  // Counts are held to the range 1 to 30.
  EXPECT_EQ(ClampThreadCount(-5), 1);
  EXPECT_EQ(ClampThreadCount(0), 1);
  EXPECT_EQ(ClampThreadCount(17), 17);
  EXPECT_EQ(ClampThreadCount(31), 30);

  // Two complementary patterns, so a value copied into the wrong member shows.
  for (const bool on : {true, false}) {
    // Nine positional values, with showFetchVariables left at its default. The booleans alternate,
    // and swap between the two passes.
    const ProgramSettings settings{"x", on, !on, on, !on, on, !on, on, on ? 30 : 1};
    const engine::WorkerSettings worker = ToWorkerSettings(settings);
    EXPECT_EQ(worker.enableWorkDomainCheck, on);
    EXPECT_EQ(worker.alwaysPing, !on);
    EXPECT_EQ(worker.checkForAdminPrivilege, on);
    EXPECT_EQ(worker.checkForRRSRunning, !on);
    EXPECT_EQ(worker.skipAdminAssureRights, on);
    EXPECT_EQ(worker.useAltCredentials, !on);
    EXPECT_EQ(worker.liveResults, on);
    EXPECT_EQ(worker.multiThreads, on ? 30 : 1);
  }
}

}  // namespace
}  // namespace lw::app
