#include "discovery/details/DetailConversions.h"

#include <gtest/gtest.h>

namespace lw::discovery {
namespace {

TEST(DetailConversions, ProcessorMHzRoundsToQuartersOfAHundred) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {2793, 2800}, {2133, 2125}, {1866, 1875}, {1013, 1000}, {1014, 1025}, {1038, 1025},
      {1039, 1050}, {1063, 1050}, {1064, 1075}, {1088, 1075}, {1089, 1100}, {0, 0}};
  for (const auto& [mhz, shown] : cases)
    EXPECT_EQ(RoundProcessorMHz(mhz), shown) << mhz;
}

TEST(DetailConversions, ProcessorsAreJoinedWithTheirTrimmedTexts) {
  const std::vector<ProcessorFacts> two = {
      {"x86 Family 6 Model 15 Stepping 6", "  Intel(R) Core(TM)2 CPU 6400 ", "GenuineIntel", 2133},
      {"x86 Family 6 Model 15 Stepping 6", "Intel(R) Core(TM)2 CPU 6400", " GenuineIntel", 2133}};
  EXPECT_EQ(ProcessorText(two),
            "~MHz: 2125 Intel(R) Core(TM)2 CPU 6400 (GenuineIntel), x86 Family 6 Model 15 "
            "Stepping 6, ~MHz: 2125 Intel(R) Core(TM)2 CPU 6400 (GenuineIntel), x86 Family 6 "
            "Model 15 Stepping 6");
  EXPECT_EQ(ProcessorText({}), "");
  EXPECT_EQ(ProcessorText({{"", "", "", 0}}), "~MHz: 0  (), ");
}

TEST(DetailConversions, TotalPhysicalMemoryIsRoundedUpToMebibytesAndGivenInKilobytes) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"536346624", 524288},  // 511.5 MB
      {"536870912", 524288},  // exactly 512 MB
      {"536870913", 525312},
      {"1", 1024},
      {"17179869184", 16777216},  // 16 GB
      {"0", std::nullopt},
      {"", std::nullopt},
      {"512 MB", std::nullopt},
      {"-1", std::nullopt},
      {"9999999999999999999", std::nullopt},
  };
  for (const auto& [bytes, kilobytes] : cases)
    EXPECT_EQ(KilobytesOfTotalPhysicalMemory(bytes), kilobytes) << bytes;
}

TEST(DetailConversions, BuildNumberIsANumberOtherThanZero) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"2600", 2600},
      {" 1381 ", 1381},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"6002.1", std::nullopt},
      {"abc", std::nullopt},
      {"99999999999", std::nullopt}};
  for (const auto& [text, number] : cases)
    EXPECT_EQ(BuildNumberOfText(text), number) << text;
}

TEST(DetailConversions, UserListsQuoteNamesWithBlanksCommasAndQuotes) {
  EXPECT_EQ(CommaText({"jsmith", "Jane Doe", "a,b", "say\"hi"}),
            "jsmith,\"Jane Doe\",\"a,b\",\"say\"\"hi\"");
  EXPECT_EQ(CommaText({}), "");
  EXPECT_EQ(CommaText({"one"}), "one");
}

TEST(DetailConversions, InstalledAppsEndEveryLineWithCrLf) {
  EXPECT_EQ(InstalledAppsText({"A (1.0)", "B"}), "A (1.0)\r\nB\r\n");
  EXPECT_EQ(InstalledAppsText({}), "");
}

TEST(DetailConversions, ProductNameIsTheTrimmedVendorAndTheName) {
  EXPECT_EQ(ProductNameText(" Dell Inc. ", "Latitude D610"), "Dell Inc. Latitude D610");
  EXPECT_EQ(ProductNameText("  ", "VMware7,1"), "VMware7,1");
  EXPECT_EQ(ProductNameText("HP", ""), "HP ");
}

}  // namespace
}  // namespace lw::discovery
