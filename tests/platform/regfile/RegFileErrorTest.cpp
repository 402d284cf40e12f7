#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/regfile/RegFile.h"

namespace lw::platform::regfile {
namespace {

std::vector<std::uint8_t> ToBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n";

TEST(RegFileReader, MalformedFilesNameTheLineAndTheFault) {
  struct Case {
    std::string text;
    int line;
    std::string message;  // a part of the message
  };
  const Case cases[] = {
      {"", 1, "first line must be"},
      {"REGEDIT5\n[HKEY_LOCAL_MACHINE\\A]\n", 1, "first line must be"},
      {"\nREGEDIT4\n", 1, "first line must be"},
      {kHeader + "\"a\"=\"b\"\n", 3, "before the first [key] section"},
      {kHeader + kKey + "\"a\"=\"unterminated\n\"b\"=\"c\"\n", 4, "unterminated string"},
      {kHeader + kKey + "\"a=\\\"b\\\"\n", 4, "unterminated value name"},
      {kHeader + kKey + "\"a\" \"b\"\n", 4, "expected '='"},
      {kHeader + kKey + "\"a\"=\n", 4, "missing value data"},
      {kHeader + kKey + "\"a\"=\"b\" c\n", 4, "after the closing"},
      {kHeader + kKey + "\"a\"=hex:01,0g\n", 4, "bad hex digit 'g'"},
      {kHeader + kKey + "\"a\"=hex:01,\\\n  02,03,\\\n  zz\n", 6, "bad hex digit 'z'"},
      {kHeader + kKey + "\"a\"=hex:01 02\n", 4, "missing ','"},
      {kHeader + kKey + "\"a\"=hex:01,,02\n", 4, "missing hex byte"},
      {kHeader + kKey + "\"a\"=hex:012\n", 4, "more than two hex digits"},
      {kHeader + kKey + "\"a\"=hex:01,\\ 02\n", 4, "after the line continuation"},
      {kHeader + kKey + "\"a\"=hex(zz):00\n", 4, "bad value type"},
      {kHeader + kKey + "\"a\"=hex(7)00\n", 4, "expected ':'"},
      {kHeader + kKey + "\"a\"=str:x\n", 4, "unknown value type"},
      {kHeader + kKey + "\"a\"=dword:123456789\n", 4, "bad dword"},
      {kHeader + kKey + "\"a\"=dword:\n", 4, "bad dword"},
      {kHeader + kKey + "\"a\"=dword:0000001g\n", 4, "bad dword"},
      {kHeader + kKey + "\"a\"=-x\n", 4, "after '=-'"},
      {kHeader + kKey + "a=b\n", 4, "expected a [key] section"},
      {kHeader + kKey + "\n[HKEY_CURRENT_USER\\Software]\n", 5,
       "not below HKEY_LOCAL_MACHINE, the root of this file"},
      {kHeader + "[HKEY_USERS\\S-1-5-18\\Software]\n[HKEY_USERS\\S-1-5-19]\n", 4,
       "not below HKEY_USERS\\S-1-5-18"},
      {kHeader + "[HKEY_NOWHERE\\A]\n", 3, "unknown root key \"HKEY_NOWHERE\""},
      {kHeader + "[HKEY_LOCAL_MACHINE\\A\n", 3, "no closing ']'"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\A] x\n", 3, "after the key name"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 3, "empty key name"},
      {kHeader + "[]\n", 3, "empty key name"},
      {kHeader + kKey + "[-HKEY_LOCAL_MACHINE]\n", 4, "cannot be deleted"},
      {"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=dword:1\r\n"
       "\"y\"=hex:1,2,x\r\n",
       5, "bad hex digit 'x'"},
      {"\xEF\xBB\xBFWindows Registry Editor Version "
       "5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"\xFF\"\n",
       4, "not UTF-8"},
      {"\xFE\xFF", 1, "big-endian"},
  };
  for (const auto& c : cases) {
    try {
      ParseRegFile(ToBytes(c.text));
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RegFileError& error) {
      EXPECT_EQ(error.line(), c.line) << c.text << "\n" << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.text << "\n"
                                                                              << error.what();
      EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
          << error.what();
    }
  }
}

std::string NestedKey(std::size_t depth) {
  std::string path = "HKEY_LOCAL_MACHINE";
  for (std::size_t level = 1; level < depth; ++level)
    path += "\\K";
  return "[" + path + "]\n";
}

// Windows keeps keys at most 512 levels deep; a deeper key in a file is refused before any walk
// of the tree could exhaust the stack.
TEST(RegFileReader, KeysNestedBeyondTheRegistryLimitAreRefused) {
  const RegDocument deepest = ParseRegFile(ToBytes(kHeader + NestedKey(512) + "\"v\"=dword:1\n"));
  EXPECT_EQ(ParseRegFile(WriteRegFile(deepest)).root->subKeys().size(), 1u);

  for (const std::size_t depth : {513u, 40'000u}) {
    try {
      ParseRegFile(ToBytes(kHeader + kKey + NestedKey(depth)));
      ADD_FAILURE() << "accepted " << depth << " levels";
    } catch (const RegFileError& error) {
      EXPECT_EQ(std::string(error.what()), "line 4: the key is nested " + std::to_string(depth) +
                                               " levels deep; the registry allows at most 512");
    }
  }
}

TEST(RegFileReader, TruncatedUtf16FileNamesItsLastLine) {
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  for (const char c : std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]")) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  bytes.push_back('x');
  try {
    ParseRegFile(bytes);
    ADD_FAILURE() << "accepted a truncated UTF-16 file";
  } catch (const RegFileError& error) {
    EXPECT_EQ(error.line(), 3);
    EXPECT_NE(std::string(error.what()).find("middle of a UTF-16 character"), std::string::npos);
  }
}

}  // namespace
}  // namespace lw::platform::regfile
