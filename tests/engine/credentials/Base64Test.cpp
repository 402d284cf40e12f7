#include "engine/credentials/Base64.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/credentials/AltCredentials.h"

namespace lw::engine {
namespace {

struct Base64Case {
  const char* name;
  std::string plain;
  std::string encoded;
};

std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += static_cast<char>('a' + i % 26);
  return text;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i)
    text += piece;
  return text;
}

TEST(Base64Test, EncodesAsMimeAndDecodesBack) {
  // "aaa" is "YWFh": 57 characters make exactly one 76-character line, 58 start a second one.
  const Base64Case cases[] = {
      {"empty", "", ""},
      {"one byte", "f", "Zg=="},
      {"two bytes", "fo", "Zm8="},
      {"three bytes", "foo", "Zm9v"},
      {"high bytes", std::string("\xFF\xFE\x00", 3), "//4A"},
      {"57 characters", std::string(57, 'a'), Repeat("YWFh", 19)},
      {"58 characters", std::string(58, 'a'), Repeat("YWFh", 19) + "\r\nYQ=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeBase64(c.plain), c.encoded);
    EXPECT_EQ(DecodeBase64(c.encoded), c.plain);
  }
}

TEST(Base64Test, PasswordLimitOfThePasswordField) {
  // 111 characters: 148 Base64 characters and one line break, exactly the field's 150.
  const std::string longest = EncodeBase64(Letters(kMaxAltCredentialPasswordLength));
  EXPECT_EQ(longest.size(), kAltPasswordFieldSize);
  EXPECT_EQ(longest.substr(76, 2), "\r\n");
  EXPECT_EQ(longest.find("\r\n", 78), std::string::npos);
  EXPECT_EQ(DecodeBase64(longest), Letters(111));

  const std::string tooLong = EncodeBase64(Letters(kMaxAltCredentialPasswordLength + 1));
  EXPECT_EQ(tooLong.size(), 154u);  // 152 characters and a line break
  // Cut to the field, it no longer decodes to the password.
  EXPECT_NE(DecodeBase64(tooLong.substr(0, kAltPasswordFieldSize)), Letters(112));
}

TEST(Base64Test, LongTextBreaksEvery76Characters) {
  const std::string encoded = EncodeBase64(Letters(200));  // 268 characters, 4 lines
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = encoded.find("\r\n", start)) != std::string::npos;
       start = end + 2, ++lines) {
    EXPECT_EQ(end - start, 76u);
  }
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(encoded.size() - start, 268u - 3 * 76);
  EXPECT_EQ(DecodeBase64(encoded), Letters(200));
}

TEST(Base64Test, RefusesWhatIsNotBase64) {
  for (const char* bad :
       {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm 9v", "Zm9v!", "Zh==", "Zm9=", "sealed:Zm9v"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeBase64(bad).has_value());
  }
}

}  // namespace
}  // namespace lw::engine
