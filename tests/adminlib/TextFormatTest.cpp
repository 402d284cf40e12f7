#include "adminlib/TextFormat.h"

#include <gtest/gtest.h>

namespace lw::adminlib {
namespace {

TEST(TextFormatTest, FillsPlaceholdersAndKeepsWhatItCannotFill) {
  const std::string name = "XP01";
  EXPECT_EQ(FormatText("ERROR %d: %s", {static_cast<std::int32_t>(0xE0020009u), "x"}),
            "ERROR -536739831: x");
  EXPECT_EQ(FormatText("%s\\%s", {std::string_view("Software\\Key"), name}), "Software\\Key\\XP01");
  EXPECT_EQ(FormatText("%u %x %X", {4294967295u, 255, 0xE0020001u}), "4294967295 FF E0020001");
  EXPECT_EQ(FormatText("[%5d|%-5s|%.3d|%.2s]", {42, "ab", 7, "xyz"}), "[   42|ab   |007|xy]");
  EXPECT_EQ(FormatText("100%% %s", {"done"}), "100% done");
  EXPECT_EQ(FormatText("%d and %s", {"text"}), "text and %s");
  EXPECT_EQ(FormatText("%s %q %", {std::int64_t{-9223372036854775807 - 1}}),
            "-9223372036854775808 %q %");
}

}  // namespace
}  // namespace lw::adminlib
