/*
 * Tests the pure settings rules: stripping quotes from a file name, tying live results to the
 * thread count, the thread warning, which result tabs are visible, and when FetchVariables is
 * offered.
 */
#include "app/settings/SettingsRules.h"

#include <gtest/gtest.h>

namespace lw::app {
namespace {

TEST(SettingsRules, FileNameQuotes) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"\"C:\\My Lists\\Floor 2.nml\"", "C:\\My Lists\\Floor 2.nml"},
      {"C:\\plain.nml", "C:\\plain.nml"},
      {"\"C:\\half.nml", "\"C:\\half.nml"},
      {"C:\\half.nml\"", "C:\\half.nml\""},
      {"x\"a\"b\"c\"", "a"},
      {"\"\"", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StripFileNameQuotes(c.text), c.expected) << c.text;
}

TEST(SettingsRules, LiveResultsFollowTheThreadCount) {
  ProgramSettings settings;
  // Defaults have one thread, so live results stay on. Two threads turn them off.
  NormalizeLiveResults(settings);
  EXPECT_TRUE(settings.liveResults);
  settings.multiThreads = 2;
  NormalizeLiveResults(settings);
  EXPECT_FALSE(settings.liveResults);

  ProgramSettings dialog;
  ChangeThreadCount(dialog, 4);
  EXPECT_EQ(dialog.multiThreads, 4);
  EXPECT_FALSE(dialog.liveResults);
  ChangeThreadCount(dialog, 1);
  EXPECT_TRUE(dialog.liveResults);
  dialog.liveResults = false;
  ChangeThreadCount(dialog, 0);  // clamped to 1, the count it has: no change
  EXPECT_EQ(dialog.multiThreads, 1);
  EXPECT_FALSE(dialog.liveResults);
  // 99 is clamped to 30.
  ChangeThreadCount(dialog, 99);
  EXPECT_EQ(dialog.multiThreads, 30);
}

TEST(SettingsRules, WarningAndResultTabs) {
  // Up to five threads gives no warning. Six or more gives the text.
  EXPECT_EQ(ThreadCountWarning(5), "");
  EXPECT_EQ(ThreadCountWarning(6),
            "Having over 5. active threads can cause performance issue, Live results disabled.");

  ProgramSettings settings;
  // The first flag follows liveResults. The second is set once more than one thread is chosen, as
  // with three threads here.
  EXPECT_EQ(VisibleResultTabs(settings), (ResultTabs{true, false}));
  settings.liveResults = false;
  EXPECT_EQ(VisibleResultTabs(settings), (ResultTabs{false, false}));
  settings.multiThreads = 3;
  EXPECT_EQ(VisibleResultTabs(settings), (ResultTabs{false, true}));
}

TEST(SettingsRules, FetchVariablesIsOfferedToTheDeveloperOrByTheSetting) {
  ProgramSettings settings;
  EXPECT_FALSE(settings.showFetchVariables);  // off by default
  // Offered to kDeveloperAccountName, but "jsmith" and "LWDEVELOPER" are refused until
  // showFetchVariables is on.
  EXPECT_TRUE(FetchVariablesOffered(kDeveloperAccountName, settings));
  EXPECT_FALSE(FetchVariablesOffered("jsmith", settings));
  EXPECT_FALSE(FetchVariablesOffered("LWDEVELOPER", settings));
  settings.showFetchVariables = true;
  EXPECT_TRUE(FetchVariablesOffered("jsmith", settings));
}

}  // namespace
}  // namespace lw::app
