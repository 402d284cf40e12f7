#include "platform/regfile/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lw::platform::regfile::codec {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (const int value : values)
    out.push_back(static_cast<std::uint8_t>(value));
  return out;
}

TEST(TextCodec, Utf8AndUtf16LeConvertBothWaysIncludingSurrogatePairs) {
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A é € 😀
  const auto utf16 = Bytes({0x41, 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE});
  std::vector<std::uint8_t> converted;
  AppendUtf16Le(converted, text);
  EXPECT_EQ(converted, utf16);
  EXPECT_EQ(Utf16LeToUtf8(utf16.data(), utf16.size()), text);
}

TEST(TextCodec, LoneSurrogatesAndOddBytes) {
  // A lone high surrogate followed by 'x', then a stray odd byte that is dropped.
  const auto utf16 = Bytes({0x00, 0xD8, 0x78, 0x00, 0x41});
  const std::string utf8 = Utf16LeToUtf8(utf16.data(), utf16.size());
  EXPECT_EQ(utf8, "\xED\xA0\x80x");
  std::vector<std::uint8_t> back;
  AppendUtf16Le(back, utf8);
  EXPECT_EQ(back, Bytes({0x00, 0xD8, 0x78, 0x00}));
}

TEST(TextCodec, InvalidUtf8BytesAreReadAsWindows1252) {
  std::vector<std::uint8_t> converted;
  AppendUtf16Le(converted, "M\xFCller \x80");
  EXPECT_EQ(converted,
            Bytes({'M', 0, 0xFC, 0, 'l', 0, 'l', 0, 'e', 0, 'r', 0, ' ', 0, 0xAC, 0x20}));
}

TEST(TextCodec, Utf8Validity) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xED\xA0\x80", true},  // a surrogate, as a lone UTF-16 unit is carried
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC3", false},
      {"\xC0\x80", false},  // overlong
      {"\xE0\x80\x80", false},
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"M\xFCller", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsUtf8(c.text), c.valid) << c.text;
}

TEST(TextCodec, EveryWindows1252ByteSurvivesARoundTrip) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte)
    all.push_back(static_cast<char>(byte));
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsUtf8(utf8));
  bool lossless = false;
  EXPECT_EQ(Utf8ToCp1252(utf8, &lossless), all);
  EXPECT_TRUE(lossless);
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9F"), "\xE2\x82\xAC\xC5\xB8");  // € Ÿ
}

TEST(TextCodec, CharactersMissingFromWindows1252BecomeQuestionMarks) {
  bool lossless = true;
  EXPECT_EQ(Utf8ToCp1252("a\xD0\x94\xE2\x82\xAC", &lossless), "a?\x80");  // a Д €
  EXPECT_FALSE(lossless);
}

}  // namespace
}  // namespace lw::platform::regfile::codec
